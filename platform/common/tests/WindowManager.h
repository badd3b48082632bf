#pragma once

#include <functional>
#include <string>
#include <wx/gdicmn.h>
#include <wx/timer.h>

class wxTopLevelWindow;

namespace zeko::test {

// Lets the wx events run (yielding) until done() holds or ms milliseconds have passed; returns
// done().
bool yieldUntil(const std::function<bool()>& done, int ms);

// openbox on the test's display while the object lives, for what a window manager changes
// (placement, frames, focus, the frame's size told before the first show). Not running where
// openbox is not installed.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Running() const { return pid > 0; }

private:
    int pid = 0;
};

// Whether the window stands where the X server shows it: mapped, inside its window manager's
// frame when one runs (managed), and where the toolkit takes it to stand, so that no placement
// of the window manager's and no move of the program's is still on its way.
bool PlacedOnScreen(wxTopLevelWindow& window, bool managed);

// Cancels the next file chooser shown (a wxFileDialog, which the toolkit builds whole: wx knows
// nothing of its size and place) once its frame, as the X server shows it, has stood still for
// half a second, or after 20 s. `place` is then that frame.
class SettledChooser {
public:
    SettledChooser();
    wxRect place;
    // "chooser x,y widthxheight"
    std::string Said() const;

private:
    wxTimer timer;
    int still = 0, looks = 0;
};

} // namespace zeko::test
