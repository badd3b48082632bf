#include "platform/common/AccessibleControls.h"

#include "platform/common/AccessibleText.h"
#include "platform/common/SpokenRow.h"
#include "platform/common/Utf.h"

#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace {

std::u16string Utf16Of(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Utf::toUtf16(std::string_view(utf8.data(), utf8.length()));
}

// A control made in two steps (default constructor, then Create) has no widget yet: it is given
// its rows once it has one. True when that is left for later.
bool ExposedOnceMade(wxWindow* control, const std::function<void()>& expose) {
    if (control->GetHandle() != nullptr)
        return false;
    auto done = std::make_shared<bool>(false);
    control->Bind(wxEVT_CREATE, [control, expose, done](wxWindowCreateEvent& event) {
        if (!*done && event.GetWindow() == control) {
            *done = true;
            expose();
        }
        event.Skip();
    });
    return true;
}

// A report list's rows: a list's rows have nothing of their own that lasts, so each gets a
// number as it goes in, which moves with it.
class ListRows : public AccessibleRowSource {
public:
    explicit ListRows(const wxListCtrl& list) : list(list), area(ListItemArea(list)) {}

    // After a row went in at `index`.
    void Inserted(long index) {
        if (index >= 0 && static_cast<size_t>(index) <= keys.size() &&
            keys.size() + 1 == static_cast<size_t>(list.GetItemCount()))
            keys.insert(keys.begin() + index, ++lastKey);
        else
            keys.clear(); // numbered anew at the next question
        placed = false;
    }
    // As the row at `index` goes.
    void Removed(long index) {
        if (index >= 0 && static_cast<size_t>(index) < keys.size())
            keys.erase(keys.begin() + index);
        placed = false;
    }
    void Cleared() {
        keys.clear();
        placed = false;
    }

    size_t Count() override {
        Sync();
        return keys.size();
    }

    uint64_t Key(size_t index) override {
        Sync();
        return index < keys.size() ? keys[index] : 0;
    }

    std::optional<size_t> IndexOf(uint64_t key) override {
        Sync();
        if (!placed) {
            places.clear();
            for (size_t i = 0; i < keys.size(); ++i)
                places.emplace(keys[i], i);
            placed = true;
        }
        const auto found = places.find(key);
        return found != places.end() ? std::optional<size_t>(found->second) : std::nullopt;
    }

    AccessibleRow Row(size_t index) override {
        std::vector<std::u16string> titles;
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            list.GetColumn(c, column);
            titles.push_back(Utf16Of(column.GetText()));
        }
        const long row = static_cast<long>(index);
        // A list without columns (not in report view) has one text per row.
        const int columns = std::max(1, list.GetColumnCount());
        std::vector<std::u16string> cells;
        for (int c = 0; c < columns; ++c)
            cells.push_back(Utf16Of(list.GetItemText(row, c)));
        AccessibleRow said;
        said.name = wxString::FromUTF8(Utf::toUtf8(SpokenRow(titles, cells)));
        said.selected = list.GetItemState(row, wxLIST_STATE_SELECTED) != 0;
        return said;
    }

    wxRect Area(size_t index) override {
        // The list's rectangles count from the list's own corner, above its header.
        wxRect r;
        if (!list.GetItemRect(static_cast<long>(index), r))
            return {};
        return wxRect(area->ScreenToClient(list.ClientToScreen(r.GetPosition())), r.GetSize());
    }

    std::vector<size_t> SelectedRows() override {
        std::vector<size_t> rows;
        for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
             row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(static_cast<size_t>(row));
        return rows;
    }

private:
    // A change the list did not tell of (an event another handler kept) numbers the rows anew.
    void Sync() {
        const size_t count = static_cast<size_t>(list.GetItemCount());
        if (keys.size() == count)
            return;
        keys.resize(count);
        for (uint64_t& key : keys)
            key = ++lastKey;
        placed = false;
    }

    const wxListCtrl& list;
    const wxWindow* area;
    uint64_t lastKey = 0; // no row is given a number another row had
    std::vector<uint64_t> keys;
    std::unordered_map<uint64_t, size_t> places;
    bool placed = false;
};

// A tree's rows shown (open branches only), in display order. The order is gathered again after
// an item is deleted, opened or closed, or the readers are told of a change; each item keeps its
// number until it is deleted.
class TreeRows : public AccessibleRowSource {
public:
    TreeRows(const wxTreeCtrl& tree, AccessibleCheckOf checkOf) : tree(tree), checkOf(std::move(checkOf)) {}

    void Deleted(const wxTreeItemId& item) {
        numbers.erase(item.GetID());
        gathered = false;
    }
    void Changed() override { gathered = false; }

    size_t Count() override {
        Gather();
        return shown.size();
    }

    uint64_t Key(size_t index) override {
        Gather();
        return index < shown.size() ? shown[index].key : 0;
    }

    std::optional<size_t> IndexOf(uint64_t key) override {
        Gather();
        const auto found = places.find(key);
        return found != places.end() ? std::optional<size_t>(found->second) : std::nullopt;
    }

    AccessibleRow Row(size_t index) override {
        Gather();
        if (index >= shown.size())
            return {};
        const Shown& row = shown[index];
        AccessibleRow said;
        said.name = tree.GetItemText(row.item);
        said.selected = tree.IsSelected(row.item);
        if (checkOf)
            said.check = checkOf(row.item);
        said.expandable = tree.ItemHasChildren(row.item);
        said.expanded = tree.IsExpanded(row.item);
        said.level = row.level;
        said.parentRow = row.parentRow;
        return said;
    }

    wxRect Area(size_t index) override {
        Gather();
        wxRect r;
        return index < shown.size() && tree.GetBoundingRect(shown[index].item, r) ? r : wxRect();
    }

    std::vector<size_t> SelectedRows() override {
        Gather();
        wxArrayTreeItemIds items;
        tree.GetSelections(items);
        std::vector<size_t> rows;
        for (const wxTreeItemId item : items) {
            const auto number = numbers.find(item.GetID());
            const auto found = number != numbers.end() ? places.find(number->second) : places.end();
            if (found != places.end())
                rows.push_back(found->second);
        }
        return rows;
    }

private:
    struct Shown {
        wxTreeItemId item;
        uint64_t key;
        int level;
        int parentRow;
    };

    void Gather() {
        if (gathered)
            return;
        gathered = true;
        shown.clear();
        places.clear();
        const wxTreeItemId root = tree.GetRootItem();
        if (!root.IsOk())
            return;
        if (tree.HasFlag(wxTR_HIDE_ROOT))
            AddChildren(root, 1, -1);
        else
            Add(root, 1, -1);
    }

    void Add(const wxTreeItemId& item, int level, int parentRow) {
        auto [number, made] = numbers.try_emplace(item.GetID(), 0);
        if (made)
            number->second = ++lastKey;
        const int row = static_cast<int>(shown.size());
        shown.push_back({item, number->second, level, parentRow});
        places.emplace(number->second, shown.size() - 1);
        if (tree.IsExpanded(item))
            AddChildren(item, level + 1, row);
    }

    void AddChildren(const wxTreeItemId& item, int level, int parentRow) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
             child = tree.GetNextChild(item, cookie))
            Add(child, level, parentRow);
    }

    const wxTreeCtrl& tree;
    AccessibleCheckOf checkOf;
    uint64_t lastKey = 0;                        // no item is given a number another item had
    std::unordered_map<void*, uint64_t> numbers; // by item, until it is deleted
    std::vector<Shown> shown;
    std::unordered_map<uint64_t, size_t> places;
    bool gathered = false;
};

} // namespace

void ExposeAccessibleRows(wxListCtrl* list, const wxString& name) {
    if (ExposedOnceMade(list, [list, name] { ExposeAccessibleRows(list, name); }))
        return;
    wxWindow* area = ListItemArea(*list);
    auto rows = std::make_shared<ListRows>(*list);
    SetAccessibleRows(area, AccessibleRowKind::ListItem, rows);
    if (!name.empty())
        SetAccessibleName(area, name);
    // The rows are told of each insert and removal as it is made, the readers once it is done.
    const std::weak_ptr<ListRows> told = rows;
    list->Bind(wxEVT_LIST_INSERT_ITEM, [told](wxListEvent& event) {
        if (const auto rows = told.lock())
            rows->Inserted(event.GetIndex());
        event.Skip();
    });
    list->Bind(wxEVT_LIST_DELETE_ITEM, [told](wxListEvent& event) {
        if (const auto rows = told.lock())
            rows->Removed(event.GetIndex());
        event.Skip();
    });
    list->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, [told](wxListEvent& event) {
        if (const auto rows = told.lock())
            rows->Cleared();
        event.Skip();
    });
    for (const auto& type : {wxEVT_LIST_INSERT_ITEM, wxEVT_LIST_DELETE_ITEM, wxEVT_LIST_DELETE_ALL_ITEMS})
        list->Bind(type, [area](wxListEvent& event) {
            NotifyAccessibleRowsLater(area);
            event.Skip();
        });
    for (const auto& type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED})
        list->Bind(type, [area](wxListEvent& event) {
            NotifyAccessibleSelectionLater(area);
            event.Skip();
        });
    list->Bind(wxEVT_DESTROY, [list, area](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == list)
            ForgetAccessibleRows(area);
        event.Skip();
    });
}

void ExposeAccessibleRows(wxTreeCtrl* tree, const wxString& name, AccessibleCheckOf checkOf) {
    if (ExposedOnceMade(tree, [tree, name, checkOf] { ExposeAccessibleRows(tree, name, checkOf); }))
        return;
    auto rows = std::make_shared<TreeRows>(*tree, std::move(checkOf));
    SetAccessibleRows(tree, AccessibleRowKind::TreeItem, rows);
    if (!name.empty())
        SetAccessibleName(tree, name);
    // A deleted item is out of the rows at once: what they keep of it must not be used again.
    const std::weak_ptr<TreeRows> told = rows;
    tree->Bind(wxEVT_TREE_DELETE_ITEM, [told](wxTreeEvent& event) {
        if (const auto rows = told.lock())
            rows->Deleted(event.GetItem());
        event.Skip();
    });
    // Items inserted into a plain tree are told of by none of these: its order is gathered again at
    // each.
    for (const auto& type : {wxEVT_TREE_SEL_CHANGED, wxEVT_TREE_ITEM_EXPANDED, wxEVT_TREE_ITEM_COLLAPSED,
                             wxEVT_TREE_DELETE_ITEM})
        tree->Bind(type, [tree](wxTreeEvent& event) {
            NotifyAccessibleRowsLater(tree);
            event.Skip();
        });
    tree->Bind(wxEVT_DESTROY, [tree](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == tree)
            ForgetAccessibleRows(tree);
        event.Skip();
    });
}
