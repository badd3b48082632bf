#pragma once

// Where a window may stand on the screen: every dialog of the programs is kept inside the work
// area of its display, so that its title bar and its buttons can be reached.

namespace ScreenPlacement {

// A window's or an area's place on the screen.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The window moved as little as needed to lie inside the area. A window larger than the area
// gets the area's size when it may be resized, but never less than the least its contents need
// (leastWidth by leastHeight, 0: none); one that may not, or that needs more than the area, keeps
// that size and its top-left corner at the area's, so that its title bar stays on the screen. An
// empty area (no display known) leaves the window as it is.
Rect KeepInside(Rect window, Rect area, bool resizable, int leastWidth = 0, int leastHeight = 0);

} // namespace ScreenPlacement
