#include "platform/common/tests/WindowManager.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtk/gtk.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <wx/app.h>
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
