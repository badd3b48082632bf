#include "platform/common/DesktopClose.h"

#include "platform/common/tests/DisplayChild.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
// Last: Xlib's macros (None, Bool) break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>
#include <gdk/gdkx.h>

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "zeko_desktop_close_gui_tests";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(argc, argv));
        DesktopClose::install();
    }
    void TearDown() override { wxEntryCleanup(); }
};
const auto* registered = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Runs what after ms on the GUI thread, from whatever loop runs then (a modal one included).
guint after(unsigned ms, std::function<void()> what) {
    return g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(what)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

using zeko::test::DisplayChild;

// What a child's program does once it is shown, from ZEKO_CHILD_ACTION: "destroy" destroys the
// window from another X client, "destroy, paint" then paints it at once; otherwise the parent
// kills the display server.
std::string childAction() {
    const char* action = std::getenv("ZEKO_CHILD_ACTION");
    return action ? action : "";
}

bool destroysItself() {
    return childAction().starts_with("destroy");
}

bool paintsAtOnce() {
    return childAction() == "destroy, paint";
}

// Runs a child's main dialog until the program leaves, or 20 s have passed ("hung").
void runUntilItLeaves(wxDialog& main) {
    const guint guard = after(20000, [&] {
        DisplayChild::note("hung");
        main.EndModal(wxID_ABORT);
    });
    main.ShowModal();
    g_source_remove(guard);
    DisplayChild::note("ended");
    wxTheApp->SetTopWindow(nullptr);
}

// Destroys the widget's X window from a connection of its own, as xdotool windowclose does.
void destroyFromOutside(GtkWidget* widget) {
    GdkWindow* shown = gtk_widget_get_window(widget);
    ASSERT_NE(shown, nullptr);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, gdk_x11_window_get_xid(shown));
    XCloseDisplay(other);
}

void destroyFromOutside(wxWindow& window) {
    destroyFromOutside(window.GetHandle());
}

// A child's record says so if the process ran its exit handlers (and the destructors of its
// statics), which may not run once the program leaves without its close: they would call the
// toolkit on a display or windows that are gone.
void noteExitHandlers() {
    std::atexit([] { DisplayChild::note("exit handlers ran"); });
}

// Pumps the GUI thread until done holds or the time has passed.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds time = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (!done() && std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

void record(wxWindow& window, std::vector<std::string>& order, const std::string& name) {
    window.Bind(wxEVT_CLOSE_WINDOW, [&order, name](wxCloseEvent& event) {
        order.push_back(name + " closed");
        event.Skip();
    });
}

// The viewer's case: its main frame gets the close File → Quit gives it, once per signal.
TEST(DesktopCloseTest, EachSignalClosesTheTopFrameAsQuitDoes) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        int closes = 0;
        bool forced = false;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "viewer");
        frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
            ++closes;
            forced = !event.CanVeto();
            event.Skip();
        });
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        std::raise(signal);
        EXPECT_TRUE(pumpUntil([&] { return closes > 0; })) << signal;
        pumpUntil([] { return false; }, std::chrono::milliseconds(300)); // no second close
        EXPECT_EQ(closes, 1) << signal;
        EXPECT_TRUE(forced) << signal;
        EXPECT_FALSE(wxTopLevelWindows.Find(frame)) << signal << ": the closed frame is never deleted";
        wxTheApp->SetTopWindow(nullptr);
    }
}

// A modal main dialog as the top window; the closes of it and of the dialogs above are recorded.
class MainDialogTest : public ::testing::Test {
protected:
    MainDialogTest() : main(nullptr, wxID_ANY, "main") {
        wxTheApp->SetTopWindow(&main);
        record(main, order, "main");
    }
    ~MainDialogTest() override { wxTheApp->SetTopWindow(nullptr); }
    // Opens a modal dialog above the main one, which is and does what within does.
    void openInner(const std::function<void(wxDialog&)>& within) {
        wxDialog inner(&main, wxID_ANY, "inner");
        record(inner, order, "inner");
        within(inner);
        inner.ShowModal();
        order.push_back("inner ended");
    }
    // The main dialog's loop; false when it had to be ended after 10 seconds (instead of hanging).
    bool mainEnds() {
        bool ended = true;
        const guint guard = after(10000, [&] {
            ended = false;
            main.EndModal(wxID_ABORT);
        });
        main.ShowModal();
        if (ended)
            g_source_remove(guard);
        return ended;
    }
    std::vector<std::string> order;
    wxDialog main;
};

// The manager's case: a message box on a dialog on the modal main dialog when SIGTERM comes.
TEST_F(MainDialogTest, SignalEndsTheDialogsInnermostFirstThenTheTopWindow) {
    int answer = 0;
    after(100, [&] {
        openInner([&](wxDialog& inner) {
            after(200, [&] {
                after(300, [] { std::raise(SIGTERM); });
                answer = wxMessageBox("Install?", "test", wxOK | wxCANCEL, &inner);
                order.push_back("message answered");
            });
        });
    });
    EXPECT_TRUE(mainEnds());
    EXPECT_EQ(order,
              (std::vector<std::string>{"message answered", "inner closed", "inner ended", "main closed"}));
    EXPECT_EQ(answer, wxCANCEL);
}

// SetCamID's case: another X client destroys a dialog above the main one, which stays.
// What the program sends the windows that are gone once it knows fails as any failed request
// does: a GDK error trap reports it, for the dialog, a native window inside it (asked as soon as
// the dialog's end is known, before the inner window's own destruction is handled) and a picture.
struct AfterTheEnd {
    Window dialog = 0, inside = 0;
    int inner = -1, later = -1, picture = -1;
};

GdkFilterReturn askInsideOnceItIsGone(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* asked = static_cast<AfterTheEnd*>(data);
    const auto* event = static_cast<XEvent*>(native);
    if (event->type == UnmapNotify && event->xunmap.window == asked->dialog && asked->inner < 0) {
        GdkDisplay* display = gdk_display_get_default();
        gdk_x11_display_error_trap_push(display);
        XMapWindow(GDK_DISPLAY_XDISPLAY(display), asked->inside);
        asked->inner = gdk_x11_display_error_trap_pop(display);
    }
    return GDK_FILTER_CONTINUE;
}

TEST_F(MainDialogTest, ADialogDestroyedFromOutsideEndsItsLoop) {
    AfterTheEnd asked;
    gdk_window_add_filter(nullptr, askInsideOnceItIsGone, &asked); // after the program's own
    after(100, [&] {
        openInner([&](wxDialog& inner) {
            auto* inside = new wxWindow(&inner, wxID_ANY, wxPoint(10, 10), wxSize(100, 50));
            after(300, [&, inside] {
                GdkWindow* own = gtk_widget_get_window(inside->GetHandle());
                ASSERT_TRUE(own && gdk_window_ensure_native(own));
                XSync(GDK_WINDOW_XDISPLAY(own), False); // made before the dialog goes
                asked.inside = gdk_x11_window_get_xid(own);
                asked.dialog = gdk_x11_window_get_xid(gtk_widget_get_window(inner.GetHandle()));
                destroyFromOutside(inner);
            });
        });
        main.EndModal(wxID_OK);
    });
    EXPECT_TRUE(mainEnds());
    gdk_window_remove_filter(nullptr, askInsideOnceItIsGone, &asked);
    EXPECT_EQ(order, (std::vector<std::string>{"inner closed", "inner ended"}));
    GdkDisplay* display = gdk_display_get_default();
    Display* connection = GDK_DISPLAY_XDISPLAY(display);
    gdk_x11_display_error_trap_push(display);
    XMapWindow(connection, asked.dialog);
    asked.later = gdk_x11_display_error_trap_pop(display);
    gdk_x11_display_error_trap_push(display);
    XRenderFreePicture(connection, XAllocID(connection));
    asked.picture = gdk_x11_display_error_trap_pop(display);
    EXPECT_EQ(asked.inner, BadWindow);
    EXPECT_EQ(asked.later, BadWindow);
    EXPECT_GT(asked.picture, Success);
}

// A dialog that refuses its close (a question still open, work under way) leaves its loop all the
// same when the program is ending. The test's own watchdog ends a loop that went on.
TEST_F(MainDialogTest, ASignalEndsTheLoopOfADialogThatRefusesToClose) {
    bool innerHung = false;
    after(100, [&] {
        openInner([&](wxDialog& inner) {
            inner.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
                order.push_back("inner refused");
                event.Veto();
            });
            after(200, [] { std::raise(SIGTERM); });
            after(5000, [&] {
                if (inner.IsModal()) {
                    innerHung = true;
                    inner.EndModal(wxID_ABORT);
                }
            });
        });
    });
    EXPECT_TRUE(mainEnds());
    EXPECT_FALSE(innerHung) << "the refusing dialog kept its loop";
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "inner refused");
    EXPECT_NE(std::find(order.begin(), order.end(), "inner ended"), order.end());
}

// The children's programs, each run in a process of its own on a display of its own by the test
// at the end, which says what each is for. What happens is written to the child's record.

// A modal main dialog that draws as the manager's does as it closes.
TEST(DesktopCloseChild, DISABLED_MainDialog) {
    noteExitHandlers();
    wxDialog main(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(&main);
    main.Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(&main);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(0, 0, 100, 80);
        dc.DrawRectangle(10, 10, 50, 30);
    });
    main.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        DisplayChild::note("closed");
        main.Refresh();
        main.Update();
        event.Skip();
    });
    main.Bind(wxEVT_SHOW, [&](wxShowEvent& event) {
        if (event.IsShown())
            after(200, [&] {
                DisplayChild::note("shown");
                if (destroysItself()) {
                    destroyFromOutside(main);
                    // A paint before the program reads of it: cairo's pixmap made on the window
                    // fails, then the picture made on that pixmap.
                    if (paintsAtOnce()) {
                        main.Refresh();
                        main.Update();
                        XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
                    }
                }
            });
        event.Skip();
    });
    const DesktopClose::BeforeLeaving saved([] { DisplayChild::note("saved"); });
    runUntilItLeaves(main);
}

// The viewer's case: a top frame that draws at every millisecond's tick.
TEST(DesktopCloseChild, DISABLED_DrawingFrame) {
    noteExitHandlers();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "viewer");
    wxTimer display(frame);
    int ticks = 0;
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxClientDC dc(frame);
        dc.SetBrush(ticks % 2 ? *wxRED_BRUSH : *wxBLUE_BRUSH);
        dc.DrawRectangle(0, 0, 300, 200);
        if (++ticks == 20) {
            DisplayChild::note("shown");
            if (destroysItself())
                destroyFromOutside(*frame);
        }
    });
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        DisplayChild::note("closed");
        display.Stop();
        event.Skip();
    });
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    display.Start(1);
    const DesktopClose::BeforeLeaving saved([] { DisplayChild::note("saved"); });
    pumpUntil([] { return false; }, std::chrono::seconds(20));
    DisplayChild::note("hung");
}

// The manager's case: a message box above a dialog above the modal main dialog, the pointer
// resting on the dialog's button that asked it, and code after the box that changes that button
// as the manager's does.
TEST(DesktopCloseChild, DISABLED_MessageBoxAboveADialog) {
    noteExitHandlers();
    wxDialog main(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(600, 500));
    wxTheApp->SetTopWindow(&main);
    main.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        DisplayChild::note("closed");
        event.Skip();
    });
    const DesktopClose::BeforeLeaving saved([] { DisplayChild::note("saved"); });
    after(200, [&] {
        // The box opens at the dialog's centre, the button that asked it lies outside the box.
        wxDialog inner(&main, wxID_ANY, "inner", wxDefaultPosition, wxSize(500, 460));
        auto* button = new wxButton(&inner, wxID_ANY, "Install", wxPoint(20, 370), wxSize(200, 60));
        new wxButton(&inner, wxID_CANCEL, "Close", wxPoint(280, 370), wxSize(200, 60));
        // What makes GTK ask: the toolkit knows the pointer is on the button.
        bool entered = false;
        button->Bind(wxEVT_ENTER_WINDOW, [&](wxMouseEvent& event) {
            if (!std::exchange(entered, true))
                DisplayChild::note("pointer on the button");
            event.Skip();
        });
        after(400, [&] {
            const wxRect rect = button->GetScreenRect();
            GdkDisplay* display = gdk_display_get_default();
            gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                            gdk_display_get_default_screen(display), rect.x + rect.width / 2,
                            rect.y + rect.height / 2);
            after(300, [&] {
                after(400, [&] {
                    DisplayChild::note("shown");
                    if (destroysItself())
                        destroyFromOutside(main);
                });
                wxMessageBox("Installed", "test", wxOK, &inner);
                DisplayChild::note("answered");
                button->Disable();
                button->SetLabel("Install again");
                button->Enable();
                DisplayChild::note("changed");
            });
        });
        inner.ShowModal();
        DisplayChild::note("inner ended");
    });
    runUntilItLeaves(main);
}

// A dialog above the main one that another client destroys, as the viewer's Properties or the
// manager's About: a wx dialog with a native window inside, drawn on at every millisecond's tick
// (ZEKO_CHILD_DIALOG=drawing), or a message box (=message). It ends as its close would, and the
// program goes on.
TEST(DesktopCloseChild, DISABLED_DialogAboveTheMainOne) {
    noteExitHandlers();
    const char* kind = std::getenv("ZEKO_CHILD_DIALOG");
    const bool message = kind && std::string(kind) == "message";
    wxDialog main(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(&main);
    after(200, [&] {
        if (message) {
            after(400, [] {
                GList* windows = gtk_window_list_toplevels();
                for (GList* item = windows; item; item = item->next)
                    if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
                        DisplayChild::note("shown");
                        destroyFromOutside(GTK_WIDGET(item->data));
                    }
                g_list_free(windows);
            });
            const int answer = wxMessageBox("Installed", "test", wxOK | wxCANCEL, &main);
            DisplayChild::note(answer == wxCANCEL ? "inner closed" : "inner answered");
        } else {
            wxDialog inner(&main, wxID_ANY, "inner", wxDefaultPosition, wxSize(400, 300));
            auto* canvas = new wxWindow(&inner, wxID_ANY, wxPoint(10, 10), wxSize(300, 200));
            // (Nothing in it takes the focus: wx logs here that a focused window lost it twice,
            // which the programs' own dialogs do not.)
            canvas->SetCanFocus(false);
            // Shown first as the dialog closes, as the manager's ETH network service shows a page.
            auto* later = new wxButton(&inner, wxID_ANY, "later", wxPoint(10, 230));
            later->SetCanFocus(false);
            later->Hide();
            inner.Bind(wxEVT_CLOSE_WINDOW, [&, later](wxCloseEvent& event) {
                DisplayChild::note("inner closed");
                later->Show();
                event.Skip();
            });
            wxTimer display(&inner);
            int ticks = 0;
            inner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                GdkWindow* own = gtk_widget_get_window(canvas->GetHandle());
                if (ticks == 0 && own)
                    gdk_window_ensure_native(own);
                wxClientDC dc(canvas);
                dc.SetBrush(ticks % 2 ? *wxRED_BRUSH : *wxBLUE_BRUSH);
                dc.DrawRectangle(0, 0, 300, 200);
                if (++ticks == 20) {
                    DisplayChild::note("shown");
                    destroyFromOutside(inner);
                }
            });
            display.Start(1);
            inner.ShowModal();
            display.Stop();
        }
        DisplayChild::note("inner ended");
        main.EndModal(wxID_OK);
    });
    runUntilItLeaves(main);
}

// Once another client destroyed one of the program's dialogs, a request on a window that was
// never the program's still fails as GDK makes it fail: the program ends before it goes on.
TEST(DesktopCloseChild, DISABLED_RequestOnAWindowNeverOurs) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    auto* dialog = new wxDialog(frame, wxID_ANY, "inner");
    dialog->Show();
    ASSERT_TRUE(pumpUntil([&] { return dialog->IsShownOnScreen(); }));
    pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    destroyFromOutside(*dialog);
    ASSERT_TRUE(pumpUntil([&] { return DesktopClose::isDestroyed(*dialog); }));
    DisplayChild::note("shown");
    Display* connection = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XMapWindow(connection, XAllocID(connection));
    XSync(connection, False);
    DisplayChild::note("went on");
}

// A logout or a display server that ends takes the X connection away under a running program,
// and another client may destroy its top window (xkill, xdotool windowclose): neither leaves a
// window to close. What the program must not lose is saved at once, and it ends with the status
// of its close (0), idle, drawing, or with a message box above a dialog (moving GTK's grab and
// enabling a button under the pointer ask the X server where the pointer is), with a window
// manager and without. Where GDK ended it at once with status 1, nothing was saved; where its
// windows closed on the dead display, the viewer spun in cairo and the manager's nested loops
// never ended. Errors of the windows that are gone are dropped, and those alone.
TEST(DesktopCloseTest, TheProgramSavesAndLeavesWhenItsDisplayOrTopWindowGoes) {
    struct Row {
        const char* child;
        // "destroy": the top window destroyed from outside ("destroy, paint": and painted before
        // the program reads of it); "kill": the display server killed;
        // else what ZEKO_CHILD_DIALOG says (a dialog destroyed from outside, the display kept)
        const char* action;
        const char* happened;
        const char* ending;
    };
    const Row rows[] = {
        {"DialogAboveTheMainOne", "drawing", "shown\ninner closed\ninner ended\nended\nexit handlers ran\n",
         "exit 0"},
        {"DialogAboveTheMainOne", "message", "shown\ninner closed\ninner ended\nended\nexit handlers ran\n",
         "exit 0"},
        {"MainDialog", "kill", "shown\nsaved\n", "exit 0"},
        {"MainDialog", "destroy", "shown\nsaved\n", "exit 0"},
        {"MainDialog", "destroy, paint", "shown\nsaved\n", "exit 0"},
        {"DrawingFrame", "kill", "shown\nsaved\n", "exit 0"},
        {"DrawingFrame", "destroy", "shown\nsaved\n", "exit 0"},
        {"MessageBoxAboveADialog", "kill", "pointer on the button\nshown\nsaved\n", "exit 0"},
        {"MessageBoxAboveADialog", "destroy", "pointer on the button\nshown\nsaved\n", "exit 0"},
        {"RequestOnAWindowNeverOurs", "", "shown\n", nullptr},
    };
    for (const Row& row : rows)
        for (const bool managed : {false, true}) {
            if (!row.ending && managed)
                continue;
            const std::string action = row.action;
            SCOPED_TRACE(std::string(row.child) + ", " + action +
                         (managed ? ", openbox" : ", no window manager"));
            DisplayChild::Options options;
            options.test = std::string("DesktopCloseChild.DISABLED_") + row.child;
            options.managed = managed;
            options.killDisplay = action == "kill";
            if (action.starts_with("destroy"))
                options.env.push_back("ZEKO_CHILD_ACTION=" + action);
            else if (action != "kill")
                options.env.push_back("ZEKO_CHILD_DIALOG=" + action);
            const DisplayChild end = DisplayChild::run(options);
            if (!end.display)
                GTEST_SKIP() << "Xvfb or openbox did not start";
            ASSERT_TRUE(end.shown) << end.happened << end.stderrText;
            EXPECT_EQ(end.happened, row.happened) << end.stderrText;
            if (!row.ending) {
                EXPECT_NE(end.ending(), "exit 0") << end.stderrText;
                continue;
            }
            EXPECT_EQ(end.ending(), row.ending) << end.stderrText;
            // Nothing but the program's own word that its display went.
            EXPECT_EQ(end.stderrLines(), action == "kill" ? 1 : 0) << end.stderrText;
        }
}

} // namespace
