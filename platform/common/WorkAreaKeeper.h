#pragma once

// Every dialog a program opens stands inside the work area of its display, its own and the
// toolkit's file choosers alike: a window past the screen's edge hides its title bar, its fields
// and its buttons, and without a window manager nothing else brings it back.

#include <chrono>
#include <map>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

// Moves (and, when it may be resized, shrinks) the window into the work area of its display.
void KeepInsideWorkArea(wxTopLevelWindow& window);

// Moves the window's frame to (x, y) also where wx believes it stands there already: a window
// manager may have placed it elsewhere (openbox ignores a program's place given before the
// window is mapped), and wx skips a move to the place it last asked for.
void MoveTopLevelWindow(wxTopLevelWindow& window, int x, int y);

// Keeps every dialog inside the work area of its display: when it is shown, and again when the
// window manager's frame around it becomes known (after the mapping, which makes the window
// larger than it was placed: wx places a window with the frame of the one shown before it). A
// program's application passes it every event (wxApp::FilterEvent) or adds it as a filter.
class WorkAreaKeeper : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override;

private:
    struct Shown {
        // The frame's extent (outer less inner size) when last kept inside.
        wxSize frame;
        // When that frame came, if it came after the show.
        std::chrono::steady_clock::time_point changed;
    };
    std::map<wxWindow*, Shown> frames;
};
