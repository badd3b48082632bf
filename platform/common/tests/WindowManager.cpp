#include "platform/common/tests/WindowManager.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

extern char** environ;

namespace zeko::test {

bool yieldUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxYield();
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

WindowManager::WindowManager() {
    // openbox runs its start-up command once it manages the screen; until then a window
    // shown would not be placed by it.
    const std::string ready =
        std::filesystem::temp_directory_path() / ("zeko-openbox-ready-" + std::to_string(getpid()));
    std::remove(ready.c_str());
    const std::string startup = "touch " + ready;
    char name[] = "openbox";
    char option[] = "--startup";
    char* argv[] = {name, option, const_cast<char*>(startup.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "openbox", nullptr, nullptr, argv, environ) != 0)
        return;
    pid = child;
    yieldUntil([&] { return std::filesystem::exists(ready); }, 10000);
    std::remove(ready.c_str());
    yieldUntil([] { return false; }, 200);
}

WindowManager::~WindowManager() {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    yieldUntil([] { return false; }, 100);
}

bool PlacedOnScreen(wxTopLevelWindow& window, bool managed) {
    GtkWidget* widget = window.GetHandle();
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    // A handler's answer still queued (the work-area keeper's move) is a move on its way.
    if (!shown || !window.IsShownOnScreen() || !GDK_IS_X11_WINDOW(shown) ||
        (wxTheApp && wxTheApp->HasPendingEvents()))
        return false;
    Display* display = GDK_WINDOW_XDISPLAY(shown);
    const Window xid = GDK_WINDOW_XID(shown);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, xid, &attributes) || attributes.map_state != IsViewable)
        return false;
    // The size the X server holds is the one the toolkit's last configure told, and wx's.
    if (gdk_window_get_width(shown) != attributes.width ||
        gdk_window_get_height(shown) != attributes.height ||
        window.GetClientSize() != wxSize(attributes.width, attributes.height))
        return false;
    if (!managed) {
        // Where the X server holds it, and where the last configure the toolkit handled put it.
        int x = 0, y = 0, cachedX = 0, cachedY = 0;
        Window child = 0;
        XTranslateCoordinates(display, xid, attributes.root, 0, 0, &x, &y, &child);
        gdk_window_get_position(shown, &cachedX, &cachedY);
        return x == cachedX && y == cachedY;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, xid, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    if (parent == root)
        return false; // not framed yet
    // wx takes a framed window's place for its frame's, as the server shows the frame.
    GdkRectangle frame{};
    gdk_window_get_frame_extents(shown, &frame);
    return window.GetPosition() == wxPoint(frame.x, frame.y);
}

SettledChooser::SettledChooser() {
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // wx lists no toolkit-built window among its top-level windows: the toolkit's own list.
        GtkWidget* chooser = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* window = windows; window; window = window->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data)))
                chooser = GTK_WIDGET(window->data);
        g_list_free(windows);
        GdkWindow* shown = chooser ? gtk_widget_get_window(chooser) : nullptr;
        if (!shown)
            return;
        GdkRectangle frame{};
        gdk_window_get_frame_extents(shown, &frame);
        const wxRect now(frame.x, frame.y, frame.width, frame.height);
        still = now == place ? still + 1 : 0;
        place = now;
        if (still < 5 && ++looks < 200)
            return;
        timer.Stop();
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
    timer.Start(100);
}

std::string SettledChooser::Said() const {
    return "chooser " + std::to_string(place.x) + "," + std::to_string(place.y) + " " +
           std::to_string(place.width) + "x" + std::to_string(place.height);
}

} // namespace zeko::test
