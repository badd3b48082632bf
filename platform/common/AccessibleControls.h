#pragma once

// wx's list and tree paint their rows themselves on GTK: these give such a control its rows on
// the accessibility bus, with its name, and keep the readers told as rows are selected, opened
// and closed.

#include "platform/common/AccessibleRows.h"

#include <wx/treebase.h>

#include <functional>

class wxListCtrl;
class wxTreeCtrl;

// The check box a tree shows for an item.
using AccessibleCheckOf = std::function<AccessibleCheck(const wxTreeItemId&)>;

// Call them once the control's window is made; `name` is what a reader says for the control
// (none: the application names it, or it stays unnamed). A report list's rows are each said as
// "column: text, ..." of its non-empty cells, placed in the inner window that holds them on the
// bus (ListItemArea); a tree's are the rows shown (open branches only), in display order. wx tells
// of no item inserted into a tree: a tree that has items inserted after it is shown calls
// NotifyAccessibleRowsLater for each.
void ExposeAccessibleRows(wxListCtrl* list, const wxString& name = wxString());
void ExposeAccessibleRows(wxTreeCtrl* tree, const wxString& name = wxString(),
                          AccessibleCheckOf checkOf = {});
