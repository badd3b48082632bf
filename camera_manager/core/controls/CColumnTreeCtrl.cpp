/*
 * A scrolling tree with columns. Items are owned as a tree of unique_ptr under roots, and each
 * carries a serial number. Relist flattens the items that can be seen, meaning roots and the
 * children of expanded items, into visible, and builds rowOf to map each serial to its row.
 * Painting, clicks, keys and the accessibility rows all read these two structures. An item's text
 * is split by ColumnTreeRules::Piece: piece 0 is the label in the first column, and later pieces
 * fill the owner's column widths. Changes of selection, expansion, focus and double clicks reach
 * the owner as command events whose client data is the Item pointer.
 */
#include "camera_manager/core/controls/CColumnTreeCtrl.h"

#include "camera_manager/core/controls/CColumnTreeWnd.h"
#include "camera_manager/core/controls/ScrollBars.h"
#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/rules/ColumnTreeRules.h"
#include "platform/common/AccessibleRows.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <functional>

wxDEFINE_EVENT(EVT_COLUMNTREE_SELCHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_COLUMNTREE_ITEMEXPANDING, wxCommandEvent);
wxDEFINE_EVENT(EVT_COLUMNTREE_SETFOCUS, wxCommandEvent);
wxDEFINE_EVENT(EVT_COLUMNTREE_DBLCLK, wxCommandEvent);

namespace {

// The low byte is red, the next is green and the third is blue; for example 0x00FF00 gives (0,
// 255, 0).
wxColour FromReference(unsigned ref) {
    return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// The rules' Rect keeps edges, with the fourth field being the bottom as built in DrawRow, while
// wxRect wants an origin and a size.
wxRect ToWx(const ColumnTreeRules::Rect& r) {
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

// Draws text into a rectangle, cut with an ellipsis when it does not fit; no prefix handling.
void DrawEllipsized(wxDC& dc, const wxString& text, const wxRect& r) {
    // An empty string or a zero-width column draws nothing, so a missing column piece never
    // touches the DC.
    if (r.width <= 0 || text.empty())
        return;
    const wxString shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, r.width, wxELLIPSIZE_FLAGS_NONE);
    wxDCClipper clip(dc, r);
    dc.DrawLabel(shown, r, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

} // namespace

// Feeds the visible rows to the platform's accessibility layer. It holds only a reference to the
// tree, so each answer reflects the rows built by the last Relist; the tree's destructor
// unregisters it.
class CColumnTreeCtrl::AccessibleItems : public AccessibleRowSource {
public:
    explicit AccessibleItems(const CColumnTreeCtrl& tree) : tree(tree) {}

    size_t Count() override { return tree.visible.size(); }

    // row must be below Count(). level is 1-based, so a root is 1. parentRow is -1 for a root;
    // otherwise the parent is expanded and therefore listed in visible.
    AccessibleRow Row(size_t row) override {
        const Item* item = tree.visible[row];
        AccessibleRow said;
        said.name = ToWx(ColumnTreeRules::SpokenItem(FromWx(item->text)));
        said.selected = item == tree.selected;
        said.expandable = !item->children.empty();
        said.expanded = item->expanded;
        said.level = tree.Depth(item) + 1;
        said.parentRow = item->parent ? tree.RowOf(item->parent) : -1;
        return said;
    }

    // y is measured from the first row on screen, so rows above it get a negative top; for example
    // row 5 with top 3 and rowHeight 17 gives y 34.
    wxRect Area(size_t row) override {
        const int top = static_cast<int>(tree.GetVisibleRowsBegin());
        return wxRect(0, (static_cast<int>(row) - top) * tree.rowHeight, tree.GetClientSize().GetWidth(),
                      tree.rowHeight);
    }

    // The serial stays with the item when Relist shifts rows, so a key still finds the same item
    // afterwards.
    uint64_t Key(size_t row) override { return tree.visible[row]->serial; }

    // Gives nullopt for an item hidden under a collapsed parent or one already deleted.
    std::optional<size_t> IndexOf(uint64_t key) override {
        const auto found = tree.rowOf.find(key);
        return found != tree.rowOf.end() ? std::optional<size_t>(found->second) : std::nullopt;
    }

    // Holds at most one row, and is empty when nothing is selected.
    std::vector<size_t> SelectedRows() override {
        const int row = tree.selected ? tree.RowOf(tree.selected) : -1;
        return row >= 0 ? std::vector<size_t>{static_cast<size_t>(row)} : std::vector<size_t>{};
    }

private:
    const CColumnTreeCtrl& tree;
};

// wxBG_STYLE_PAINT is needed because OnPaint clears and paints the whole buffer itself.
CColumnTreeCtrl::CColumnTreeCtrl(CColumnTreeWnd* owner, wxWindowID id)
    : wxVScrolledWindow(owner, id, wxDefaultPosition, wxDefaultSize,
                        wxVSCROLL | wxWANTS_CHARS | wxBORDER_NONE),
      owner(owner) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // The row height is the font's character height plus 4, with 17 as the floor; a 13-pixel font
    // gives 17 and a 16-pixel font gives 20.
    rowHeight = std::max(17, dc.GetCharHeight() + 4);
    SetRowCount(0);
    ShowScrollBarsWhileNeeded(this);
    Bind(wxEVT_PAINT, &CColumnTreeCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CColumnTreeCtrl::OnMouseDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CColumnTreeCtrl::OnMouseDouble, this);
    Bind(wxEVT_KEY_DOWN, &CColumnTreeCtrl::OnKeyDown, this);
    Bind(wxEVT_CHAR, &CColumnTreeCtrl::OnChar, this);
    Bind(wxEVT_SET_FOCUS, &CColumnTreeCtrl::OnSetFocus, this);
    // Registers the row source for accessibility; the destructor removes it again.
    SetAccessibleRows(this, AccessibleRowKind::TreeItem, std::make_shared<AccessibleItems>(*this));
}

CColumnTreeCtrl::~CColumnTreeCtrl() {
    ForgetAccessibleRows(this);
}

// Style flags are read only while drawing and clicking, so a repaint is enough and the rows stay
// as listed.
void CColumnTreeCtrl::SetStyle(int newStyle) {
    style = newStyle;
    Refresh();
}

// The serial only grows, so no two items share a key in rowOf. The new item goes to the end of its
// parent's children, or to the end of roots.
CColumnTreeCtrl::Item* CColumnTreeCtrl::InsertItem(const wxString& text, Item* parent, long data, bool bold) {
    auto item = std::make_unique<Item>();
    item->text = text;
    item->data = data;
    item->bold = bold;
    item->parent = parent;
    item->serial = ++lastSerial;
    Item* raw = item.get();
    (parent ? parent->children : roots).push_back(std::move(item));
    // Relists only when the new item would show: a root, or a child of a parent that is expanded
    // and listed itself.
    if (!parent || (parent->expanded && RowOf(parent) >= 0))
        Relist();
    return raw;
}

// selected is cleared before the items are freed, so it never points at a deleted item; the event
// is sent only if a selection existed.
void CColumnTreeCtrl::DeleteAllItems() {
    const bool hadSelection = selected != nullptr;
    selected = nullptr;
    roots.clear();
    Relist();
    if (hadSelection)
        Notify(EVT_COLUMNTREE_SELCHANGED, nullptr);
}

// Counts every item, including those under collapsed parents, by recursing through the children.
size_t CColumnTreeCtrl::GetCount() const {
    std::function<size_t(const std::vector<std::unique_ptr<Item>>&)> count =
        [&](const std::vector<std::unique_ptr<Item>>& items) {
            size_t n = items.size();
            for (const auto& i : items)
                n += count(i->children);
            return n;
        };
    return count(roots);
}

// Null or an unchanged state returns at once, without relisting or sending events.
void CColumnTreeCtrl::Expand(Item* item, bool expand) {
    if (!item || item->expanded == expand)
        return;
    item->expanded = expand;
    // A collapsed branch cannot keep the selection out of sight: it moves to the node.
    if (!expand && selected) {
        for (Item* p = selected->parent; p; p = p->parent)
            if (p == item) {
                selected = item;
                Notify(EVT_COLUMNTREE_SELCHANGED, item);
                break;
            }
    }
    Relist();
}

// Leaves are ignored. EVT_COLUMNTREE_ITEMEXPANDING is processed before the state flips, so its
// handler still sees the old value of expanded.
void CColumnTreeCtrl::Toggle(Item* item) {
    if (!item || item->children.empty())
        return;
    Notify(EVT_COLUMNTREE_ITEMEXPANDING, item);
    Expand(item, !item->expanded);
}

// A null item clears the selection. Otherwise each collapsed ancestor is expanded, with a Relist
// for each one, so the item gets a row before it is scrolled to.
void CColumnTreeCtrl::SelectItem(Item* item) {
    if (item == selected)
        return;
    if (item) // make it visible
        for (Item* p = item->parent; p; p = p->parent)
            if (!p->expanded) {
                p->expanded = true;
                Relist();
            }
    selected = item;
    const int row = RowOf(item);
    if (row >= 0 && !IsRowVisible(row))
        ScrollToRow(row);
    Refresh();
    // The notifications come after selected has been set, so handlers read the new state.
    NotifyAccessibleSelectionLater(this);
    Notify(EVT_COLUMNTREE_SELCHANGED, item);
}

// Searches depth-first in pre-order; with duplicate data values, the first match in that order
// wins.
CColumnTreeCtrl::Item* CColumnTreeCtrl::FindItemByData(long data) const {
    std::function<Item*(const std::vector<std::unique_ptr<Item>>&)> find =
        [&](const std::vector<std::unique_ptr<Item>>& items) -> Item* {
        for (const auto& i : items) {
            if (i->data == data)
                return i.get();
            if (Item* hit = find(i->children))
                return hit;
        }
        return nullptr;
    };
    return find(roots);
}

// Repaints only the item's own row, and only when that row is on screen; accessibility is told in
// every case.
void CColumnTreeCtrl::SetItemText(Item* item, const wxString& text) {
    if (!item || item->text == text)
        return;
    item->text = text;
    const int row = RowOf(item);
    if (row >= 0 && IsRowVisible(static_cast<size_t>(row)))
        RefreshRow(static_cast<size_t>(row));
    NotifyAccessibleRowsLater(this);
}

// Lists every item in pre-order, including hidden ones.
std::vector<CColumnTreeCtrl::Item*> CColumnTreeCtrl::GetAllItems() const {
    std::vector<Item*> all;
    std::function<void(const std::vector<std::unique_ptr<Item>>&)> walk =
        [&](const std::vector<std::unique_ptr<Item>>& items) {
            for (const auto& i : items) {
                all.push_back(i.get());
                walk(i->children);
            }
        };
    walk(roots);
    return all;
}

// Clamps to the listed rows; with 10 rows, 50 becomes 9 and -3 becomes 0.
void CColumnTreeCtrl::SetScrollRow(int row) {
    if (visible.empty())
        return;
    ScrollToRow(static_cast<size_t>(std::clamp(row, 0, static_cast<int>(visible.size()) - 1)));
}

// Rebuilds visible and rowOf from scratch in pre-order, descending only into expanded items.
void CColumnTreeCtrl::Relist() {
    visible.clear();
    rowOf.clear();
    std::function<void(const std::vector<std::unique_ptr<Item>>&)> walk =
        [&](const std::vector<std::unique_ptr<Item>>& items) {
            for (const auto& i : items) {
                rowOf.emplace(i->serial, visible.size());
                visible.push_back(i.get());
                if (i->expanded)
                    walk(i->children);
            }
        };
    walk(roots);
    // The old top row is read before SetRowCount changes the count. It is then clamped to the new
    // last row, so a list that shrank is not left scrolled past its end.
    const size_t top = GetVisibleRowsBegin();
    SetRowCount(visible.size());
    if (!visible.empty())
        ScrollToRow(std::min(top, visible.size() - 1));
    Refresh();
    NotifyAccessibleRowsLater(this);
}

// A root has depth 0.
int CColumnTreeCtrl::Depth(const Item* item) const {
    int d = 0;
    for (const Item* p = item->parent; p; p = p->parent)
        ++d;
    return d;
}

// Returns -1 for null and for any item that is not listed.
int CColumnTreeCtrl::RowOf(const Item* item) const {
    const auto found = item ? rowOf.find(item->serial) : rowOf.end();
    return found == rowOf.end() ? -1 : static_cast<int>(found->second);
}

// With LinesAtRoot an extra indent is reserved for root buttons; with an indent of 19, depth 2
// gives (2 + 1) * 19 + 3 = 60.
int CColumnTreeCtrl::LabelLeft(const Item* item) const {
    return (Depth(item) + ((style & LinesAtRoot) ? 1 : 0)) * indent + 3;
}

// Applies the same bold rule as DrawRow (bold and languageIndex below 9), so the measured width
// matches the drawn text.
int CColumnTreeCtrl::TextWidth(const wxString& text, bool bold) const {
    wxClientDC dc(const_cast<CColumnTreeCtrl*>(this));
    wxFont font = GetFont();
    if (bold && owner->languageIndex < 9)
        font.MakeBold();
    dc.SetFont(font);
    return dc.GetTextExtent(text).GetWidth();
}

// Gives an empty rect for an unlisted item. The width is piece 0 plus 4, the unclamped label width
// used in DrawRow.
wxRect CColumnTreeCtrl::GetLabelRect(const Item* item) const {
    const int row = RowOf(item);
    if (row < 0)
        return wxRect();
    const int y = (row - static_cast<int>(GetVisibleRowsBegin())) * rowHeight;
    const int left = LabelLeft(item);
    const wxString piece = ToWx(ColumnTreeRules::Piece(FromWx(item->text), 0).value_or(std::u16string()));
    return wxRect(left, y, TextWidth(piece, item->bold) + 4, rowHeight);
}

// Every row has the same height, which was fixed in the constructor.
wxCoord CColumnTreeCtrl::OnGetRowHeight(size_t) const {
    return rowHeight;
}

// The event uses the owner's id and object, so handlers bound on the owner receive it.
// ProcessEvent runs them before Notify returns.
void CColumnTreeCtrl::Notify(const wxEventType& type, Item* item) {
    wxCommandEvent event(type, owner->GetId());
    event.SetEventObject(owner);
    event.SetClientData(item);
    owner->GetEventHandler()->ProcessEvent(event);
}

// The whole buffer is cleared, but only the rows that overlap the damaged box are redrawn. With
// rowHeight 17 and damage spanning 40 to 50, the row at y 34 is drawn (34 + 17 > 40 and 34 <= 50),
// and the row at y 17 is not.
void CColumnTreeCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const size_t begin = GetVisibleRowsBegin();
    const size_t end = std::min(GetVisibleRowsEnd(), visible.size());
    // Only the rows that lie in the damaged area: a changed value redraws its own row.
    const wxRect damaged = GetUpdateRegion().GetBox();
    for (size_t row = begin; row < end; ++row) {
        const int y = static_cast<int>(row - begin) * rowHeight;
        if (y + rowHeight > damaged.GetTop() && y <= damaged.GetBottom())
            DrawRow(dc, visible[row], y);
    }
}

// The column widths are copied from the owner, up to maxColumns. The label ends at its text plus 4
// but no later than the first column; with left 60, a 40-pixel text and a first column of 80, the
// right edge is min(104, 80) = 80.
void CColumnTreeCtrl::DrawRow(wxDC& dc, const Item* item, int y) {
    using namespace ColumnTreeRules;
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    std::vector<int> widths(owner->columnWidths,
                            owner->columnWidths + std::min(owner->GetColumnCount(), maxColumns));
    const int first = widths.empty() ? 0 : widths[0];
    const std::u16string text = FromWx(item->text);
    const wxString piece0 = ToWx(Piece(text, 0).value_or(std::u16string()));
    const bool boldFont = item->bold && owner->languageIndex < 9;
    wxFont font = GetFont();
    if (boldFont)
        font.MakeBold();
    dc.SetFont(font);
    const int textWidth = dc.GetTextExtent(piece0).GetWidth();
    const int left = LabelLeft(item);
    const Rect label{left, y, std::min(left + textWidth + 4, std::max(left, first)), y + rowHeight};
    const bool hasChildren = !item->children.empty();
    // The selection is highlighted only while the tree has focus or when ShowSelectionAlways is
    // set.
    const bool focusShown = HasFocus() || (style & ShowSelectionAlways);
    const RowGeometry g = RowHighlight(label, textWidth, widths, (style & FullRowSelect) != 0, hasChildren,
                                       item == selected && focusShown);
    if (g.highlighted) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(ToWx(g.highlight));
    }
    // Expand button, centred in the indent before the label.
    if (hasChildren && (style & HasButtons)) {
        // The button is a 9x9 box centred half an indent to the left of the label's padding. It
        // shows a minus sign, and a vertical bar joins it to make a plus while collapsed.
        const int cx = left - 3 - indent / 2;
        const int cy = y + rowHeight / 2;
        dc.SetPen(wxPen(wxColour(0x80, 0x80, 0x80)));
        dc.SetBrush(wxBrush(window));
        dc.DrawRectangle(cx - 4, cy - 4, 9, 9);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(cx - 2, cy, cx + 3, cy);
        if (!item->expanded)
            dc.DrawLine(cx, cy - 2, cx, cy + 3);
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    dc.SetTextForeground(g.highlighted ? highlightText
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    Rect t = FirstColumnTextRect(label, item->bold, owner->languageIndex);
    // The label text stops 2 pixels short of the first column's edge.
    t.right = std::min(t.right, first - 2);
    DrawEllipsized(dc, piece0, ToWx(t));
    dc.SetFont(GetFont());
    const std::vector<unsigned> colours =
        ValueColours(text, static_cast<int>(widths.size()), g.highlighted, FromWx(owner->dhcpEnabledYes));
    // ValueColours gives one colour per later column, hence the index i - 1. A column without a
    // piece is skipped.
    for (int i = 1; i < static_cast<int>(widths.size()); ++i) {
        const auto piece = Piece(text, i);
        if (!piece)
            continue;
        dc.SetTextForeground(FromReference(colours[i - 1]));
        DrawEllipsized(dc, ToWx(*piece), ToWx(ValueTextRect(label, widths, i, owner->textOffset)));
    }
}

// The row comes from y, counted from the top row. A click below the last row only takes focus.
void CColumnTreeCtrl::HandleClick(const wxPoint& point, bool doubleClick) {
    const int row = static_cast<int>(GetVisibleRowsBegin()) + point.y / rowHeight;
    Item* item = (point.y >= 0 && row < static_cast<int>(visible.size())) ? visible[row] : nullptr;
    auto takeFocus = [&] {
        if (!HasFocus())
            SetFocus();
    };
    if (!item) {
        takeFocus();
        return;
    }
    auto act = [&] {
        if (doubleClick) {
            Notify(EVT_COLUMNTREE_DBLCLK, item);
            Toggle(item);
        } else {
            SelectItem(item);
        }
    };
    const int x = point.x;
    const int left = LabelLeft(item);
    // The indent cell just before the label, from left - 3 - indent up to left - 3, toggles on a
    // single click when there is a button. With left 60 and indent 19, x from 38 to 56 toggles.
    if (x < left - 3) { // on the indent or the button, not on the label
        if (x < firstColumnWidth) {
            takeFocus();
            const int buttonLeft = left - 3 - indent;
            if (x >= buttonLeft && !item->children.empty() && (style & HasButtons))
                Toggle(item);
            return;
        }
        // This is reached when the label starts past the first column: the click still acts if it
        // lies within totalWidth.
        takeFocus();
        if (x <= totalWidth)
            act();
        return;
    }
    takeFocus();
    if (style & FullRowSelect) {
        if (x < totalWidth)
            act();
        return;
    }
    // Without full-row selection only the text of the first column reacts.
    const wxString piece0 = ToWx(ColumnTreeRules::Piece(FromWx(item->text), 0).value_or(std::u16string()));
    // The hit area is the label text plus 6, capped at the first column.
    const int right = std::min(left - 3 + TextWidth(piece0, item->bold) + 6, firstColumnWidth);
    if (x < right)
        act();
}

void CColumnTreeCtrl::OnMouseDown(wxMouseEvent& event) {
    HandleClick(event.GetPosition(), false);
}

void CColumnTreeCtrl::OnMouseDouble(wxMouseEvent& event) {
    HandleClick(event.GetPosition(), true);
}

// With no selection, row is -1: Up and Down both pick row 0, and Page Down starts counting from 0.
// A page is the rows that fit minus one, at least 1; a height of 200 with rowHeight 17 gives 10.
void CColumnTreeCtrl::HandleKey(int key) {
    if (visible.empty())
        return;
    const int row = selected ? RowOf(selected) : -1;
    const int last = static_cast<int>(visible.size()) - 1;
    const int page = std::max(1, GetClientSize().GetHeight() / rowHeight - 1);
    switch (key) {
    case WXK_UP:
        SelectItem(visible[std::max(0, row - 1)]);
        break;
    case WXK_DOWN:
        SelectItem(visible[std::min(last, row + 1)]);
        break;
    case WXK_HOME:
        SelectItem(visible[0]);
        break;
    case WXK_END:
        SelectItem(visible[last]);
        break;
    case WXK_PAGEUP:
        SelectItem(visible[std::max(0, row - page)]);
        break;
    case WXK_PAGEDOWN:
        SelectItem(visible[std::min(last, std::max(0, row) + page)]);
        break;
    // Left collapses an expanded item and otherwise moves to the parent; Right expands the item,
    // or moves to its first child once it is expanded.
    case WXK_LEFT:
        if (selected && selected->expanded)
            Toggle(selected);
        else if (selected && selected->parent)
            SelectItem(selected->parent);
        break;
    case WXK_RIGHT:
        if (selected && !selected->children.empty()) {
            if (!selected->expanded)
                Toggle(selected);
            else
                SelectItem(selected->children.front().get());
        }
        break;
    case WXK_ADD:
    case WXK_NUMPAD_ADD:
    case '+':
        if (selected && !selected->expanded)
            Toggle(selected);
        break;
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT:
    case '-':
        if (selected && selected->expanded)
            Toggle(selected);
        break;
    case WXK_RETURN:
        if (selected)
            Toggle(selected);
        break;
    default:
        break;
    }
}

// Codes 33 to 126 are printable characters. They are skipped so a char event follows and OnChar
// sees '+' and '-' as actually typed. Space (32) falls through to HandleKey, which ignores it.
void CColumnTreeCtrl::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Tab moves on; a typed character comes as a char event, since the key code is the
    // unshifted key's (plus on the main keyboard is Shift and '=').
    if (key == WXK_TAB || (key > WXK_SPACE && key < WXK_DELETE)) {
        event.Skip();
        return;
    }
    HandleKey(key);
}

// Only '+' and '-' are handled here; every other character goes on to the default handling.
void CColumnTreeCtrl::OnChar(wxKeyEvent& event) {
    const wxChar32 typed = event.GetUnicodeKey();
    if (typed == '+' || typed == '-')
        HandleKey(static_cast<int>(typed));
    else
        event.Skip();
}

// Repaints because the selection highlight depends on HasFocus. Skip lets the default focus
// handling run as well.
void CColumnTreeCtrl::OnSetFocus(wxFocusEvent& event) {
    Refresh();
    Notify(EVT_COLUMNTREE_SETFOCUS, selected);
    event.Skip();
}
