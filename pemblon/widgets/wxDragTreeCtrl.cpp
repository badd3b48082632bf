/*
 * Extends the tree control with drag feedback. A begin-drag event records the item and sets
 * _dragging. Mouse motion then updates the cursor, scrolls at a throttled rate and restarts a
 * timer. The timer opens the collapsed branch under the pointer, and end-drag resets the cursor
 * and stops the timer. Separately, when double-click expansion is off, a double click on a branch
 * clears a one-shot flag, and the next expanding or collapsing event is vetoed. _dragging is the
 * state the drag handlers share; the timer and motion handlers act only while it is set.
 */
#include "pemblon/widgets/wxDragTreeCtrl.h"

#include "platform/common/AccessibleControls.h"

#include <wx/utils.h>

namespace PBN {
namespace Widgets {

// Pairs with the declaration in the class so wx's run-time type information knows this class and
// its base.
wxIMPLEMENT_DYNAMIC_CLASS(wxDragTreeCtrl, wxTreeCtrl);

// Defaults come before binding because the handlers read the fields set there.
wxDragTreeCtrl::wxDragTreeCtrl() {
    setDefaults();
    connect();
    ExposeAccessibleRows(this);
}

wxDragTreeCtrl::wxDragTreeCtrl(wxWindow* parent, const int& id, const wxPoint& pos, const wxSize& size,
                               const long& style, const wxValidator& validator, const wxString& name)
    : wxTreeCtrl(parent, id, pos, size, style, validator, name) {
    setDefaults();
    connect();
    ExposeAccessibleRows(this);
}

wxDragTreeCtrl::~wxDragTreeCtrl() {
    // Stopped before the handlers are unbound, so the timer cannot fire into a control being
    // destroyed.
    _stayTimer.Stop();
    disconnect();
}

void wxDragTreeCtrl::setDefaults() {
    _expandOnLeftDClick = true;
    _handleCursor = true;
    // Minimum gap in milliseconds between two motion events that are acted on during a drag.
    _scrollTimer = 100;
    _expandWhileDragging = true;
    // Milliseconds the pointer must rest before the branch under it opens.
    _expandWhileDraggingTimer = 1000;
    // One-shot flag: false means the next expanding or collapsing event is vetoed, and the veto
    // sets it back to true.
    _expansionAllowed = true;
    _lastDraggedItem = wxTreeItemId();
    _lastScrollTime = wxDateTime();
    // Timer id 0 matches the id the timer handler is bound with in connect().
    _stayTimer.SetOwner(this, 0);
    _dragging = false;
    _allowDragInPlace = false;
    // No cursor is recorded until the first drag sets one.
    _cursor = wxCURSOR_NONE;
}

void wxDragTreeCtrl::connect() {
    // Id 0 ties this handler to the control's own stay timer only.
    Bind(wxEVT_TIMER, &wxDragTreeCtrl::OnDragTreeStayTimer, this, 0);
    Bind(wxEVT_LEFT_DCLICK, &wxDragTreeCtrl::OnDragTreeLeftDClick, this);
    Bind(wxEVT_MOTION, &wxDragTreeCtrl::OnDragTreeMouseMotion, this);
    Bind(wxEVT_COMMAND_TREE_BEGIN_DRAG, &wxDragTreeCtrl::OnDragTreeBeginDrag, this);
    Bind(wxEVT_COMMAND_TREE_END_DRAG, &wxDragTreeCtrl::OnDragTreeEndDrag, this);
    Bind(wxEVT_COMMAND_TREE_ITEM_COLLAPSING, &wxDragTreeCtrl::OnDragTreeItemCollapsing, this);
    Bind(wxEVT_COMMAND_TREE_ITEM_EXPANDING, &wxDragTreeCtrl::OnDragTreeItemExpanding, this);
}

void wxDragTreeCtrl::disconnect() {
    Unbind(wxEVT_TIMER, &wxDragTreeCtrl::OnDragTreeStayTimer, this, 0);
    Unbind(wxEVT_LEFT_DCLICK, &wxDragTreeCtrl::OnDragTreeLeftDClick, this);
    Unbind(wxEVT_MOTION, &wxDragTreeCtrl::OnDragTreeMouseMotion, this);
    Unbind(wxEVT_COMMAND_TREE_BEGIN_DRAG, &wxDragTreeCtrl::OnDragTreeBeginDrag, this);
    Unbind(wxEVT_COMMAND_TREE_END_DRAG, &wxDragTreeCtrl::OnDragTreeEndDrag, this);
    Unbind(wxEVT_COMMAND_TREE_ITEM_COLLAPSING, &wxDragTreeCtrl::OnDragTreeItemCollapsing, this);
    Unbind(wxEVT_COMMAND_TREE_ITEM_EXPANDING, &wxDragTreeCtrl::OnDragTreeItemExpanding, this);
}

// Kept in _cursor so dragCursor() reports what was shown last.
void wxDragTreeCtrl::setDragCursor(wxStockCursor cursor) {
    _cursor = cursor;
    SetCursor(wxCursor(cursor));
}

// Recurses down the last child while each level is expanded; a collapsed, childless or invalid
// item is its own answer. Example: A expanded with last child B, B expanded with last child C, C
// collapsed: A gives C.
wxTreeItemId wxDragTreeCtrl::GetLastExpandedChild(const wxTreeItemId& item) const {
    if (item.IsOk() && ItemHasChildren(item) && IsExpanded(item)) {
        const wxTreeItemId last = GetLastChild(item);
        if (last.IsOk()) {
            return GetLastExpandedChild(last);
        }
    }
    return item;
}

// With a previous sibling, its lowest visible row is the answer; otherwise the parent, or the root
// when the parent is invalid.
wxTreeItemId wxDragTreeCtrl::GetPreviousItem(const wxTreeItemId& item) const {
    const wxTreeItemId root = GetRootItem();
    if (item == root) {
        return root;
    }
    const wxTreeItemId sibling = GetPrevSibling(item);
    if (sibling.IsOk()) {
        return GetLastExpandedChild(sibling);
    }
    const wxTreeItemId parent = GetItemParent(item);
    return parent.IsOk() ? parent : root;
}

void wxDragTreeCtrl::OnDragTreeBeginDrag(wxTreeEvent& event) {
    // A wx tree refuses a drag unless the begin-drag event is allowed.
    event.Allow();
    _lastDraggedItem = event.GetItem();
    _dragging = true;
    // Not passed on: the generic tree starts its drag only when the event counts as processed.
}

void wxDragTreeCtrl::OnDragTreeMouseMotion(wxMouseEvent& event) {
    if (!_dragging) {
        event.Skip();
        return;
    }
    const wxDateTime now = wxDateTime::UNow();
    // Example with _scrollTimer 100: motion handled at 0 ms, one at 60 ms is swallowed, one at 130
    // ms is handled. Before the first handled motion _lastScrollTime is invalid and nothing is
    // throttled.
    if (_lastScrollTime.IsValid() && (now - _lastScrollTime).GetMilliseconds() <= _scrollTimer) {
        return; // not passed on
    }
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (_handleCursor) {
        // Empty space is always refused; the dragged item itself is refused unless
        // _allowDragInPlace.
        const bool refused = !item.IsOk() || (!_allowDragInPlace && item == _lastDraggedItem);
        setDragCursor(refused ? wxCURSOR_NO_ENTRY : wxCURSOR_ARROW);
    }
    if (item.IsOk()) {
        // Resting on the top visible row scrolls up by revealing the row above it, unless that row
        // is the root.
        if (item == GetFirstVisibleItem()) {
            const wxTreeItemId previous = GetPreviousItem(item);
            if (previous.IsOk() && previous != GetRootItem()) {
                EnsureVisible(previous);
            }
        } else {
            // Makes the row under the pointer fully visible, which scrolls when it is cut off at
            // an edge.
            EnsureVisible(item);
        }
    }
    // Only handled events move the throttle window.
    _lastScrollTime = now;
    if (_expandWhileDragging) {
        // Restarting resets the countdown, so the timer fires only once handled motion has paused
        // for the whole interval; continuous mode keeps rechecking while the pointer rests.
        _stayTimer.Start(static_cast<int>(_expandWhileDraggingTimer), wxTIMER_CONTINUOUS);
    }
    event.Skip();
}

void wxDragTreeCtrl::OnDragTreeStayTimer(wxTimerEvent&) {
    if (!_dragging) {
        return;
    }
    int flags = 0;
    // The pointer is read now, since a timer event carries no mouse position.
    const wxTreeItemId item = HitTest(ScreenToClient(wxGetMousePosition()), flags);
    // An open branch or a leaf is left alone.
    if (item.IsOk() && ItemHasChildren(item) && !IsExpanded(item)) {
        Expand(item);
    }
}

void wxDragTreeCtrl::OnDragTreeEndDrag(wxTreeEvent& event) {
    if (_handleCursor) {
        setDragCursor(wxCURSOR_ARROW);
    }
    // Stopped here so no branch opens after the drop.
    _stayTimer.Stop();
    _dragging = false;
    event.Skip();
}

void wxDragTreeCtrl::OnDragTreeLeftDClick(wxMouseEvent& event) {
    if (!_expandOnLeftDClick) {
        int flags = 0;
        const wxTreeItemId item = HitTest(event.GetPosition(), flags);
        // Only a branch has an expansion to keep back; a leaf would leave the flag set and
        // swallow the user's next real expansion.
        if (item.IsOk() && ItemHasChildren(item)) {
            _expansionAllowed = false;
        }
    }
    event.Skip();
}

// Consumes the flag set by a double click: one veto, then expansion is allowed again.
void wxDragTreeCtrl::OnDragTreeItemExpanding(wxTreeEvent& event) {
    if (!_expandOnLeftDClick && !_expansionAllowed) {
        // Not passed on: the generic tree honours a veto only of an event that was processed.
        event.Veto();
        _expansionAllowed = true;
        return;
    }
    event.Skip();
}

// Same one-shot veto for a double click that would close a branch; whichever event comes first
// consumes the flag.
void wxDragTreeCtrl::OnDragTreeItemCollapsing(wxTreeEvent& event) {
    if (!_expandOnLeftDClick && !_expansionAllowed) {
        event.Veto();
        _expansionAllowed = true;
        return;
    }
    event.Skip();
}

wxTreeItemId wxDragTreeCtrl::DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text,
                                          int image, int selImage, wxTreeItemData* data) {
    const wxTreeItemId item = wxTreeCtrl::DoInsertItem(parent, pos, text, image, selImage, data);
    // Called after the base insert, so the new row exists when readers are told.
    NotifyAccessibleRowsLater(this);
    return item;
}

wxTreeItemId wxDragTreeCtrl::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious,
                                           const wxString& text, int image, int selImage,
                                           wxTreeItemData* data) {
    const wxTreeItemId item = wxTreeCtrl::DoInsertAfter(parent, idPrevious, text, image, selImage, data);
    NotifyAccessibleRowsLater(this);
    return item;
}

} // namespace Widgets
} // namespace PBN
