#include "platform/common/WorkAreaKeeper.h"

#include "platform/common/ScreenPlacement.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/toplevel.h>

namespace {

// The work area of the window's display.
ScreenPlacement::Rect workArea(const wxWindow& window) {
    const int index = wxDisplay::GetFromWindow(&window);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    return {area.x, area.y, area.width, area.height};
}

// Moves (and, when it may be resized, shrinks) the window standing at `now` into the work area
// of its display. `moveAnyway` moves it also where wx believes it stands there already.
void placeInside(wxTopLevelWindow& window, const wxRect& now, bool moveAnyway) {
    // Shrunk below its least size, a dialog's fields and buttons collapse to nothing.
    const wxSize least = window.GetMinSize();
    const ScreenPlacement::Rect inside =
        ScreenPlacement::KeepInside({now.x, now.y, now.width, now.height}, workArea(window),
                                    window.HasFlag(wxRESIZE_BORDER), least.x, least.y);
    if (inside.width != now.width || inside.height != now.height)
        window.SetSize(inside.x, inside.y, inside.width, inside.height);
    else if (inside.x == now.x && inside.y == now.y)
        return;
    else if (moveAnyway)
        MoveTopLevelWindow(window, inside.x, inside.y);
    else
        window.Move(inside.x, inside.y);
}

// The window's frame where the X server holds it (wx's idea may be older).
void keepFrameInside(wxTopLevelWindow& window) {
    GtkWidget* widget = window.GetHandle();
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!shown || !window.IsShown())
        return;
    GdkRectangle now{};
    gdk_window_get_frame_extents(shown, &now);
    placeInside(window, wxRect(now.x, now.y, now.width, now.height), true);
}

// A window the toolkit builds whole (a file chooser) has no wx inside: wx takes it for 20 x 20 at
// the screen's corner and never learns better, while the toolkit centres its default size
// (1096 x 822 for a chooser) on the owner or the screen however small the screen is. Such a
// window is kept inside from where the X server shows it, and shrunk as far as the toolkit lets
// it when it may be resized.
bool isToolkitWindow(const wxTopLevelWindow& window) {
    return !window.m_wxwindow;
}

void keepToolkitWindowInside(wxTopLevelWindow& window) {
    GtkWidget* widget = window.GetHandle();
    GdkWindow* shown = widget && GTK_IS_WINDOW(widget) ? gtk_widget_get_window(widget) : nullptr;
    if (!shown || !window.IsShown())
        return;
    GdkRectangle now{};
    gdk_window_get_frame_extents(shown, &now);
    const ScreenPlacement::Rect inside =
        ScreenPlacement::KeepInside({now.x, now.y, now.width, now.height}, workArea(window),
                                    gtk_window_get_resizable(GTK_WINDOW(widget)));
    if (inside.width != now.width || inside.height != now.height)
        gtk_window_resize(GTK_WINDOW(widget), gdk_window_get_width(shown) - (now.width - inside.width),
                          gdk_window_get_height(shown) - (now.height - inside.height));
    if (inside.x != now.x || inside.y != now.y)
        gtk_window_move(GTK_WINDOW(widget), inside.x, inside.y);
}

} // namespace

void KeepInsideWorkArea(wxTopLevelWindow& window) {
    placeInside(window, window.GetRect(), false);
}

int WorkAreaKeeper::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_DESTROY) {
        // Sent while the window is taken apart, when it is a wxWindow no longer (a cast would
        // fail).
        std::erase_if(frames, [&](const auto& known) {
            return static_cast<wxObject*>(known.first) == event.GetEventObject();
        });
        return Event_Skip;
    }
    if (type != wxEVT_SHOW && type != wxEVT_SIZE && type != wxEVT_MOVE)
        return Event_Skip;
    auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject());
    if (!dialog)
        return Event_Skip;
    if (isToolkitWindow(*dialog)) {
        // Its size as wx reports it says nothing; it is kept inside when shown, and once more
        // when the toolkit and the window manager are done with it.
        if (type == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown()) {
            keepToolkitWindowInside(*dialog);
            dialog->CallAfter([dialog] { keepToolkitWindowInside(*dialog); });
        }
        return Event_Skip;
    }
    const wxSize frame = dialog->GetSize() - dialog->GetClientSize();
    if (type == wxEVT_SHOW) {
        if (static_cast<wxShowEvent&>(event).IsShown()) {
            KeepInsideWorkArea(*dialog);
            // The dialog may yet take its final size from its contents once shown (a few pixels
            // taller than its sizer said), with no frame to tell it: checked like a frame change.
            frames[dialog] = {frame, std::chrono::steady_clock::now()};
        } else {
            frames.erase(dialog);
        }
        return Event_Skip;
    }
    auto known = frames.find(dialog);
    if (known == frames.end())
        return Event_Skip;
    const auto now = std::chrono::steady_clock::now();
    if (known->second.frame != frame) {
        // The window manager's frame arrived or changed.
        known->second = {frame, now};
    } else if (known->second.changed == std::chrono::steady_clock::time_point() ||
               now - known->second.changed > std::chrono::seconds(1)) {
        // Other moves and size changes (the user's) are left alone.
        return Event_Skip;
    }
    // wx may still take the window for standing where it stood before the frame changed, and
    // the window manager may yet move it where a request made with the old frame put it: for a
    // moment after the change, each move is checked against the frame the X server holds.
    dialog->CallAfter([dialog] { keepFrameInside(*dialog); });
    return Event_Skip;
}

void MoveTopLevelWindow(wxTopLevelWindow& window, int x, int y) {
    window.Move(x, y);
    GtkWidget* widget = window.GetHandle();
    if (widget && GTK_IS_WINDOW(widget))
        gtk_window_move(GTK_WINDOW(widget), x, y);
}
