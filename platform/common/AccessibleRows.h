#pragma once

// Rows that a control paints itself are invisible to screen readers: this gives the control an
// accessible object of its own (in place of GTK's plain container object of the widget that
// takes the focus), with one accessible child per row: the row's role, its spoken text as name,
// its selected, checked (a row with a check box) and expanded (in a tree) states, its level in a
// tree and where it is painted.
// A row's object is made when a reader first asks for it and kept, tied to the row it stands for
// (not to a place), so that an insert or a removal is one row come or gone and what a reader asks
// of one row costs the same in ten rows and in a hundred thousand.
// No class that GTK's own widgets use is changed: the file chooser and every other dialog of the
// toolkit keep their accessible objects as GTK made them.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class wxWindow;

// A row's check box: none, or its state (mixed: some of the branch's rows checked).
enum class AccessibleCheck { None, Unchecked, Checked, Mixed };

struct AccessibleRow {
    wxString name;
    bool selected = false;
    AccessibleCheck check = AccessibleCheck::None;
    bool expandable = false;
    bool expanded = false;
    // Depth in a tree, 1 for a top-level row; 0 in a list.
    int level = 0;
    // Index of the row whose branch holds this one; -1 for none.
    int parentRow = -1;
};

enum class AccessibleRowKind { ListItem, TreeItem };

// A control's rows as a reader asks for them, one at a time: no call walks all the rows, except
// Changed's next question (a control that keeps its rows' order may have to gather it again).
class AccessibleRowSource {
public:
    virtual ~AccessibleRowSource() = default;
    virtual size_t Count() = 0;
    // The row at an index below Count().
    virtual AccessibleRow Row(size_t index) = 0;
    // Where that row is painted, in the window's client coordinates (above or below the client
    // area while it is scrolled out of sight). Apart from Row: it may ask the display.
    virtual wxRect Area(size_t index) = 0;
    // What the row at an index stands for: the same number for as long as that row is there,
    // whatever goes in or out before it, and never given to another row.
    virtual uint64_t Key(size_t index) = 0;
    // Where the row of a key is now; none once it is gone.
    virtual std::optional<size_t> IndexOf(uint64_t key) = 0;
    // The rows selected now.
    virtual std::vector<size_t> SelectedRows() = 0;
    // The rows may have changed in a way the source was not told of (NotifyAccessibleRows).
    virtual void Changed() {}
};

// `rows` is asked until ForgetAccessibleRows. Call it right after the window is made, before a
// reader or a focus change asks for the window's accessible object.
void SetAccessibleRows(wxWindow* window, AccessibleRowKind kind, std::shared_ptr<AccessibleRowSource> rows);
// No more rows are asked of the window (call it when the control's own part is destroyed).
void ForgetAccessibleRows(wxWindow* window);
// Tells listening readers what changed since they last looked: rows come and gone, at their
// places, and the names, selection, checks and expansion of the rows they hold.
void NotifyAccessibleRows(wxWindow* window);
// The same once the event being handled is done, and once for all the changes made before then:
// each of many rows inserted one by one costs no more than its insert.
void NotifyAccessibleRowsLater(wxWindow* window);
// Only the selection moved: readers are told of the rows that were selected and those that are,
// once the event being handled is done.
void NotifyAccessibleSelectionLater(wxWindow* window);
