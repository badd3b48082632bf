#pragma once

// Where GTK and wx behave differently from the Windows windows the manager was made for, in one
// place: a dialog placed past the screen's edge (platform/common/WorkAreaKeeper.h), a modeless
// window under a modal one, and an edit field's length limit.

#include "platform/common/WorkAreaKeeper.h"

class wxTextCtrl;
class wxTopLevelWindow;
class wxWindow;

// Whether a control of the window holds its keyboard focus (also while another window is
// active). GTK's own parts of a control (a combo's button) are no wx windows, so wx's
// FindFocus does not see them.
bool HasFocusWithin(wxTopLevelWindow& window);

// The main dialog runs modally, and GTK then sends every click, key and close request of the
// other windows of its window group to it. Windows only disables a modal dialog's owner, so a
// modeless window opened from the main dialog takes input there: it gets a window group of its
// own, on which no modal window lies. Call before the window is shown.
void TakeInputBesideModalWindows(wxTopLevelWindow& window);

// A single-line field that holds at most `length` characters. Text typed or pasted beyond that
// is cut at the limit, as a Windows edit control does (wx's own limit refuses a paste whole).
void LimitTextLength(wxTextCtrl& field, int length);
