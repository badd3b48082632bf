/*
 * A tree control that draws a three-state check box as each item's normal image and keeps that
 * state in the item's CheckTreeItemData. setUp, run by the full constructor or by Create, loads
 * the three box images into an image list the control owns, binds the mouse and key handlers and
 * registers the row callback for screen readers. The list is attached only while checks are
 * enabled. checkItem carries each change: doCheck sets one item's image and data, checkChildren
 * pushes the state down the subtree, and updateParent recomputes the ancestors from their
 * children. A press on the icon and the Space key both route through toggle.
 */
#include "pemblon/widgets/CheckTree.h"

#include <wx/dcmemory.h>
#include <wx/imagbmp.h>
#include <wx/log.h>

#include "pemblon/core/HelperFuncs.h"
#include "platform/common/AccessibleControls.h"

namespace PBN {
namespace Widgets {

namespace {

// Stands in for a check image that cannot be loaded, so that the image indices stay aligned.
wxBitmap placeholder(int state) {
    // Same 16x16 size as the image list, so the placeholder can take any of its slots.
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(state == CheckTreeItemData::PARTLY_CHECKED ? *wxGREY_BRUSH : *wxWHITE_BRUSH);
    dc.DrawRectangle(1, 1, 14, 14);
    if (state == CheckTreeItemData::CHECKED) {
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(4, 8, 7, 11);
        dc.DrawLine(7, 11, 12, 4);
    }
    // Releases the bitmap from the DC before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

// Two-step construction: nothing is loaded or bound until Create succeeds and calls setUp.
CheckTree::CheckTree() : _checkEnabled(false), _imageList(nullptr) {}

CheckTree::CheckTree(wxWindow* parent, const int& id, const wxPoint& pos, const wxSize& size,
                     const long& style, const wxValidator& validator, const wxString& name)
    : wxTreeCtrl(parent, id, pos, size, style, validator, name), _checkEnabled(false), _imageList(nullptr) {
    setUp();
}

bool CheckTree::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxValidator& validator, const wxString& name) {
    // A failed base Create skips setUp, so no image list is built and the destructor does nothing.
    if (!wxTreeCtrl::Create(parent, id, pos, size, style, validator, name)) {
        return false;
    }
    setUp();
    return true;
}

void CheckTree::setUp() {
    _checkEnabled = false;
    // The ICO handler is registered once per process; checking first keeps repeated setUp calls
    // from adding it again.
    if (wxImage::FindHandler(wxBITMAP_TYPE_ICO) == nullptr) {
        wxImage::AddHandler(new wxICOHandler());
    }
    const Strings::ostring dir = HelperFuncs::getAppDir() + "res" + HelperFuncs::getDirSep();
    // Owned here and freed in the destructor; SetImageList does not pass ownership to the control.
    _imageList = new wxImageList(16, 16, true, 1);
    // The list index must equal the state value, because doCheck passes the state itself as the
    // image index.
    for (int state = 0; state < 3; ++state) {
        wxBitmap icon;
        {
            wxLogNull quiet; // a missing image is not reported
            icon.LoadFile(dir.wxstr() + wxString::Format("checkbox-%d.ico", state), wxBITMAP_TYPE_ICO);
        }
        // For example, if checkbox-1.ico is missing, slot 1 still receives a drawn box, and state
        // 2 keeps index 2.
        _imageList->Add(icon.IsOk() ? icon : placeholder(state));
    }
    connect();
    // A reader hears each row's check box as it is drawn: none while the boxes are off, and none
    // for an item that has no state to toggle.
    ExposeAccessibleRows(this, wxString(), [this](const wxTreeItemId& item) {
        const CheckTreeItemData* data = checkData(item);
        if (!_checkEnabled || data == nullptr) {
            return AccessibleCheck::None;
        }
        switch (data->getState()) {
        case CheckTreeItemData::CHECKED:
            return AccessibleCheck::Checked;
        case CheckTreeItemData::PARTLY_CHECKED:
            return AccessibleCheck::Mixed;
        default:
            return AccessibleCheck::Unchecked;
        }
    });
}

CheckTree::~CheckTree() {
    if (_imageList != nullptr) {
        SetImageList(nullptr); // the control must not keep pointing at the list
        delete _imageList;
        _imageList = nullptr;
        // Only a tree that ran setUp has handlers bound, which is why disconnect sits inside this
        // check.
        disconnect();
    }
}

void CheckTree::connect() {
    Bind(wxEVT_LEFT_DOWN, &CheckTree::onLeftUpOrDown, this);
    Bind(wxEVT_LEFT_UP, &CheckTree::onLeftUpOrDown, this);
    Bind(wxEVT_KEY_DOWN, &CheckTree::onKeyDown, this);
}

void CheckTree::disconnect() {
    Unbind(wxEVT_LEFT_DOWN, &CheckTree::onLeftUpOrDown, this);
    Unbind(wxEVT_LEFT_UP, &CheckTree::onLeftUpOrDown, this);
    Unbind(wxEVT_KEY_DOWN, &CheckTree::onKeyDown, this);
}

void CheckTree::enableCheck() {
    _checkEnabled = true;
    SetImageList(_imageList);
    Update();
    NotifyAccessibleRows(this);
}

void CheckTree::disableCheck() {
    _checkEnabled = false;
    SetImageList(nullptr);
    Update();
    NotifyAccessibleRows(this);
}

// Yields null for an invalid id, an item with no data, or data of another type.
CheckTreeItemData* CheckTree::checkData(const wxTreeItemId& item) const {
    return item.IsOk() ? dynamic_cast<CheckTreeItemData*>(GetItemData(item)) : nullptr;
}

// An item with no check data reads as UNCHECKED, both for toggling and for a parent's combined
// state.
CheckTree::CheckState CheckTree::getItemState(const wxTreeItemId& item) const {
    const CheckTreeItemData* data = checkData(item);
    return data != nullptr ? data->getState() : CheckTreeItemData::UNCHECKED;
}

// For example, {CHECKED, CHECKED} gives CHECKED and {CHECKED, UNCHECKED} gives PARTLY_CHECKED at
// the second entry. Any PARTLY_CHECKED ends the scan at once. An empty list gives nullopt.
std::optional<CheckTree::CheckState> CheckTree::combinedState(const std::vector<CheckState>& children) {
    bool seenChecked = false;
    bool seenUnchecked = false;
    for (CheckState state : children) {
        if (state == CheckTreeItemData::PARTLY_CHECKED) {
            return CheckTreeItemData::PARTLY_CHECKED;
        }
        (state == CheckTreeItemData::CHECKED ? seenChecked : seenUnchecked) = true;
        if (seenChecked && seenUnchecked) {
            return CheckTreeItemData::PARTLY_CHECKED;
        }
    }
    if (seenChecked) {
        return CheckTreeItemData::CHECKED;
    }
    if (seenUnchecked) {
        return CheckTreeItemData::UNCHECKED;
    }
    return std::nullopt;
}

void CheckTree::doCheck(const wxTreeItemId& item, const CheckState& state) {
    if (!_checkEnabled || !item.IsOk()) {
        return;
    }
    // The image is set even on an item without check data; only the stored state is skipped.
    SetItemImage(item, state, wxTreeItemIcon_Normal);
    if (CheckTreeItemData* data = checkData(item)) {
        data->setState(state);
    }
}

void CheckTree::checkChildren(const wxTreeItemId& item, const CheckState& state) {
    if (!_checkEnabled || !item.IsOk()) {
        return;
    }
    wxTreeItemIdValue cookie;
    // Recursion goes as deep as the subtree below item.
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        doCheck(child, state);
        checkChildren(child, state);
    }
}

// The order matters: the item and its subtree change first, so updateParent reads children that
// already hold the new state. Readers are notified once, after all of it.
void CheckTree::checkItem(const wxTreeItemId& item, const CheckState& state) {
    doCheck(item, state);
    checkChildren(item, state);
    updateParent(item);
    NotifyAccessibleRows(this);
}

void CheckTree::updateParent(const wxTreeItemId& item) {
    if (!_checkEnabled || !item.IsOk()) {
        return;
    }
    const wxTreeItemId parent = GetItemParent(item);
    // The root item is never given a combined state; the climb stops below it.
    if (!parent.IsOk() || parent == GetRootItem()) {
        return;
    }
    std::vector<CheckState> states;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
         child = GetNextChild(parent, cookie)) {
        states.push_back(getItemState(child));
    }
    const std::optional<CheckState> state = combinedState(states);
    if (!state || *state == getItemState(parent)) {
        return; // climbs only while a state changes
    }
    doCheck(parent, *state);
    updateParent(parent);
}

bool CheckTree::toggleable(const wxTreeItemId& item) const {
    return _checkEnabled && checkData(item) != nullptr;
}

void CheckTree::toggle(const wxTreeItemId& item) {
    // Both UNCHECKED and PARTLY_CHECKED turn into CHECKED; only CHECKED turns into UNCHECKED.
    checkItem(item, getItemState(item) == CheckTreeItemData::CHECKED ? CheckTreeItemData::UNCHECKED
                                                                     : CheckTreeItemData::CHECKED);
}

void CheckTree::onLeftUpOrDown(wxMouseEvent& event) {
    // The generic tree delivers both the press and the release: toggling on both would undo
    // every click, so only the press toggles.
    if (_checkEnabled && event.GetEventType() == wxEVT_LEFT_DOWN) {
        int flags = 0;
        const wxTreeItemId item = HitTest(event.GetPosition(), flags);
        // A click on the label or the expander does not toggle; only the icon, which is the check
        // box, does.
        if ((flags & wxTREE_HITTEST_ONITEMICON) != 0 && toggleable(item)) {
            toggle(item);
        }
    }
    // Skipped even after a toggle, so selection and focus still follow the click.
    event.Skip();
}

void CheckTree::onKeyDown(wxKeyEvent& event) {
    // Space is the keyboard's click on the focused item's box, as in every check list. Taken, it
    // does not go on to activate the item.
    if (event.GetKeyCode() == WXK_SPACE && event.GetModifiers() == wxMOD_NONE &&
        toggleable(GetFocusedItem())) {
        toggle(GetFocusedItem());
        return;
    }
    event.Skip();
}

std::vector<wxTreeItemId> CheckTree::getCheckedItems(const wxTreeItemId& item) const {
    std::vector<wxTreeItemId> result;
    // An invalid id means the whole tree. The start item itself is never included, only its
    // descendants, listed in preorder.
    const wxTreeItemId start = item.IsOk() ? item : GetRootItem();
    if (!start.IsOk()) {
        return result;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(start, cookie); child.IsOk();
         child = GetNextChild(start, cookie)) {
        if (const CheckTreeItemData* data = checkData(child);
            data != nullptr && data->getState() == CheckTreeItemData::CHECKED) {
            result.push_back(child);
        }
        // Each level builds its own vector, which is appended after the child, keeping parents
        // ahead of their descendants.
        const std::vector<wxTreeItemId> below = getCheckedItems(child);
        result.insert(result.end(), below.begin(), below.end());
    }
    return result;
}

wxTreeItemId CheckTree::DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text, int image,
                                     int selImage, wxTreeItemData* data) {
    const wxTreeItemId item = wxTreeCtrl::DoInsertItem(parent, pos, text, image, selImage, data);
    // Notification is deferred, so inserting many rows in a row does not announce each one as it
    // is added.
    NotifyAccessibleRowsLater(this);
    return item;
}

wxTreeItemId CheckTree::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious,
                                      const wxString& text, int image, int selImage, wxTreeItemData* data) {
    const wxTreeItemId item = wxTreeCtrl::DoInsertAfter(parent, idPrevious, text, image, selImage, data);
    NotifyAccessibleRowsLater(this);
    return item;
}

} // namespace Widgets
} // namespace PBN
