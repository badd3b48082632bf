#include "platform/common/DesktopClose.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <initializer_list>
#include <map>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>
#include <gdk/gdkx.h>

namespace {

bool installed = false;
guint closing = 0; // the GLib source stepping through a requested close, 0 when none runs
DesktopClose::BeforeLeaving* latestGuard = nullptr;

// Ends a wx dialog as its title bar's close does; a dialog that refuses still leaves its loop,
// since nothing may stay open above a program that is ending (or a window that is gone).
void endDialog(wxDialog& dialog) {
    dialog.Close();
    if (dialog.IsModal())
        dialog.EndModal(wxID_CANCEL);
}

// Dismisses the modal dialogs open above the top window: the native ones that GTK runs
// (message boxes), else the innermost wx one. True when one was found.
bool dismissInnermost() {
    bool found = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (GTK_IS_DIALOG(widget) && gtk_window_get_modal(GTK_WINDOW(widget)) &&
            gtk_widget_get_visible(widget)) {
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
            found = true;
        }
    }
    g_list_free(windows);
    if (found)
        return true;
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        auto* dialog = dynamic_cast<wxDialog*>(node->GetData());
        if (dialog && dialog != top && dialog->IsModal()) {
            endDialog(*dialog);
            return true;
        }
    }
    return false;
}

// Counts the modal loops that run (ShowModal not returned yet, a dismissed dialog's too): the top
// window may only go once the code that opened them has gone on, since closing it deletes the
// dialogs it owns, those in that code's hands included.
class ModalLoops : public wxModalDialogHook {
public:
    int running = 0;

protected:
    int Enter(wxDialog*) override {
        ++running;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --running; }
};
ModalLoops* modalLoops = nullptr;

// One step of a requested close, every 50 ms until done: a dismissed dialog's loop ends, and
// the code after it may open another message, before the next dialog out is reached.
gboolean closeStep(gpointer) {
    if (dismissInnermost())
        return G_SOURCE_CONTINUE;
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* topDialog = dynamic_cast<wxDialog*>(top);
    if (modalLoops && modalLoops->running > (topDialog && topDialog->IsModal() ? 1 : 0))
        return G_SOURCE_CONTINUE;
    closing = 0;
    if (topDialog)
        endDialog(*topDialog);
    else if (top)
        top->Close(true); // File → Quit
    // A closed frame is deleted, and the program ends, when wx next goes idle, which nothing
    // else would make it do now: no wx event was handled.
    wxWakeUpIdle();
    return G_SOURCE_REMOVE;
}

gboolean onSignal(gpointer) {
    DesktopClose::request();
    return G_SOURCE_CONTINUE;
}

// The program cannot close as its Close does: what it must not lose is saved, and it ends with
// that close's status. Nothing runs after, neither the windows' destructors (they would call the
// toolkit on a display or windows that are gone) nor the process's exit handlers.
[[noreturn]] void leave() {
    static bool leaving = false;
    if (!leaving) {
        leaving = true;
        DesktopClose::BeforeLeaving::runAll();
    }
    std::fflush(nullptr);
    _exit(0);
}

// The X connection went (a logout, a display server that ended). GDK's own handler would end the
// process at once with status 1, past everything the program must save; the exit handler that
// Xlib calls next leaves instead.
int onDisplayLost(Display* display) {
    std::fprintf(stderr, "%s: the connection to the display %s was lost; leaving\n",
                 g_get_prgname() ? g_get_prgname() : "program", DisplayString(display));
    return 0;
}

void onDisplayLostExit(Display*, void*) {
    leave();
}

// The windows that were destroyed, each with the serial of the first request the program sent
// once it knew: what it sent them before fails, and those errors alone are dropped, as a GDK
// error trap would drop them had one been set around those requests. Xlib reads a destruction in
// the order the server sent it, ahead of the errors of the requests it makes fail, but GDK's
// event filter sees it only later, when the event is handled: a window is entered as Xlib reads
// its destruction, with no bound yet (0), and the filter sets the bound, or takes the window out
// when it was not the program's window destroyed by another client (GDK destroyed it itself).
std::map<XID, unsigned long> gone;
// What the program made on a window that was gone before it knew (cairo's pixmap for a paint,
// then a picture or a graphics context on that pixmap) was never made: the first failed request
// names the window, those after it name the new resource. Each such resource, with the window
// whose failed request came last before it: its errors are dropped under that window's bound.
std::map<XID, XID> madeOnGone;
XID lastFailedWindow = 0;
unsigned long lastFailedSerial = 0;
// The RENDER extension's first error: the server frees a destroyed window's pictures with it,
// and cairo's requests on them (their free included) fail. A picture does not say its window.
int renderErrors = -1;
constexpr int renderBadPicture = 1;
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
WireToEvent convertDestroyNotify = nullptr;
using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);
// Each error code the program's requests on a gone window (or on what it made on one) fail
// with, and what was there to convert it before.
std::map<int, WireToError> convertBefore;

bool sentBefore(unsigned long serial, unsigned long bound) {
    return bound == 0 || serial < bound;
}

// Runs inside Xlib as the event is read, where nothing may be asked of GDK or the server.
Bool onDestroyNotifyRead(Display* connection, XEvent* event, xEvent* wire) {
    const Bool kept = convertDestroyNotify ? convertDestroyNotify(connection, event, wire) : True;
    gone.emplace(event->xdestroywindow.window, 0);
    return kept;
}

// Whether the failed request was sent to a gone window before the program knew, or to what it
// made on one since.
bool failedOnGone(const XErrorEvent& error) {
    const auto window = gone.find(error.resourceid);
    if (window != gone.end()) {
        if (!sentBefore(error.serial, window->second))
            return false;
        lastFailedWindow = window->first;
        lastFailedSerial = error.serial;
        return true;
    }
    const auto made = madeOnGone.find(error.resourceid);
    if (made != madeOnGone.end()) {
        const auto from = gone.find(made->second);
        return from != gone.end() && sentBefore(error.serial, from->second);
    }
    const auto last = gone.find(lastFailedWindow);
    if (last == gone.end() || error.serial <= lastFailedSerial || !sentBefore(error.serial, last->second))
        return false;
    madeOnGone.emplace(error.resourceid, lastFailedWindow);
    return true;
}

// A picture of a gone window was freed with it, whenever it was made, and does not say its
// window: every failed request on a picture sent before the program knew is dropped.
bool pictureSentBeforeKnown(const XErrorEvent& error) {
    for (const auto& window : gone)
        if (sentBefore(error.serial, window.second))
            return true;
    return false;
}

Bool onErrorRead(Display* connection, XErrorEvent* error, xError* wire) {
    const bool picture = renderErrors >= 0 && error->error_code == renderErrors + renderBadPicture;
    if (failedOnGone(*error) || (picture && pictureSentBeforeKnown(*error)))
        return False;
    const WireToError convert = convertBefore[error->error_code];
    return convert ? convert(connection, error, wire) : True;
}

void watchDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    Display* connection = GDK_DISPLAY_XDISPLAY(display);
    XSetIOErrorHandler(onDisplayLost);
    XSetIOErrorExitHandler(connection, onDisplayLostExit, nullptr);
    convertDestroyNotify = XESetWireToEvent(connection, DestroyNotify, onDestroyNotifyRead);
    for (const int code : {BadWindow, BadPixmap, BadDrawable, BadGC})
        convertBefore[code] = XESetWireToError(connection, code, onErrorRead);
    int request = 0, event = 0;
    if (XQueryExtension(connection, "RENDER", &request, &event, &renderErrors))
        convertBefore[renderErrors + renderBadPicture] =
            XESetWireToError(connection, renderErrors + renderBadPicture, onErrorRead);
}

// The window and the native windows inside it, which went with it.
void markGone(GdkWindow* window, unsigned long bound) {
    if (gdk_window_has_native(window))
        gone[gdk_x11_window_get_xid(window)] = bound;
    for (GList* child = gdk_window_peek_children(window); child; child = child->next)
        markGone(GDK_WINDOW(child->data), bound);
}

bool isTopWindow(GdkWindow* window) {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    GtkWidget* widget = top ? top->GetHandle() : nullptr;
    return widget && gtk_widget_get_window(widget) == window;
}

// On a widget whose windows another client destroyed; it is shown again on new ones.
constexpr const char* goneMark = "zeko-gone-from-outside";

// After the filter: the wx window whose X window is gone ends as its close would.
gboolean endGoneWindow(gpointer data) {
    auto* widget = static_cast<GtkWidget*>(data);
    // The widget lets go of its windows, which are gone, as GTK lets go of them: what its close
    // shows for the first time (a page, a control) is made on new ones, never inside the
    // destroyed window.
    gtk_widget_unrealize(widget);
    for (auto node = wxTopLevelWindows.GetFirst(); node; node = node->GetNext()) {
        wxWindow* window = node->GetData();
        if (window->GetHandle() != widget)
            continue;
        if (auto* dialog = dynamic_cast<wxDialog*>(window))
            endDialog(*dialog);
        else
            window->Close(true);
        wxWakeUpIdle();
        break;
    }
    g_object_unref(widget);
    return G_SOURCE_REMOVE;
}

// Another client destroyed the top-level window: GDK's and GTK's view of it ends as it would had
// the program destroyed it itself. The top window's end ends the program; another window's ends
// that window as its close would, with nothing left for GDK to warn of when its destruction is
// handled next.
void goneFromOutside(GdkDisplay* display, GdkWindow* window) {
    markGone(window, NextRequest(GDK_DISPLAY_XDISPLAY(display)));
    // Whatever the program still sends the windows that are gone fails: on the leaving path
    // (saving included, a film finished) until the process is gone; here while GTK lets go of
    // them.
    gdk_x11_display_error_trap_push(display);
    if (isTopWindow(window))
        leave();
    gpointer widget = nullptr;
    gdk_window_get_user_data(window, &widget);
    if (GTK_IS_WIDGET(widget)) {
        g_object_set_data(G_OBJECT(widget), goneMark, GINT_TO_POINTER(1));
        // A GTK dialog (a message box) answers "closed", as its title bar's close would.
        if (GTK_IS_DIALOG(widget))
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
        else
            g_idle_add_full(G_PRIORITY_HIGH, endGoneWindow, g_object_ref(widget), nullptr);
    }
    // GDK lets go of the window as it would of one it destroyed itself (its own destruction of it
    // takes the reference its creator holds, which the widget lets go of later): nothing draws on
    // it any more, and the widget keeps it, marked destroyed, until it lets go of it.
    g_object_ref(window);
    gdk_window_destroy(window);
    gdk_x11_display_error_trap_pop_ignored(display);
}

// Whether the window's X window is gone from the server, asked after its unmap or a destruction
// inside it: another client's destruction of a window unmaps it first, and GDK learns that it is
// gone only from the destructions that come after. Meanwhile the events between them would be
// handled as for a live window (without a window manager GDK takes the unmap for an iconify,
// which GTK answers by hiding the window, and the pointer leaving it makes the viewer's tool bar
// redraw the status bar).
bool goneFromServer(GdkDisplay* display, GdkWindow* window) {
    XWindowAttributes attributes;
    gdk_x11_display_error_trap_push(display);
    const Status found =
        XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), gdk_x11_window_get_xid(window), &attributes);
    gdk_x11_display_error_trap_pop_ignored(display);
    return found == 0;
}

GdkFilterReturn onXEvent(GdkXEvent* native, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(native);
    GdkDisplay* display = gdk_display_get_default();
    if ((event->type != UnmapNotify && event->type != DestroyNotify) || !display ||
        !GDK_IS_X11_DISPLAY(display))
        return GDK_FILTER_CONTINUE;
    const Window xid = event->type == UnmapNotify ? event->xunmap.window : event->xdestroywindow.window;
    GdkWindow* window = gdk_x11_window_lookup_for_display(display, xid);
    GdkWindow* top = window && !gdk_window_is_destroyed(window) ? gdk_window_get_toplevel(window) : nullptr;
    if (top && !gdk_window_is_destroyed(top) && gdk_window_get_window_type(top) == GDK_WINDOW_TOPLEVEL &&
        (event->type == DestroyNotify || window == top) && goneFromServer(display, top))
        goneFromOutside(display, top);
    // A destruction that was not another client's (GDK's own of its window, or a window not the
    // program's): its window's errors are the program's to see.
    if (event->type == DestroyNotify) {
        const auto entry = gone.find(xid);
        if (entry != gone.end() && entry->second == 0) {
            gone.erase(entry);
            std::erase_if(madeOnGone, [xid](const auto& made) { return made.second == xid; });
        }
    }
    return GDK_FILTER_CONTINUE;
}

} // namespace

void DesktopClose::install() {
    if (installed)
        return;
    installed = true;
    gdk_window_add_filter(nullptr, onXEvent, nullptr);
    modalLoops = new ModalLoops(); // lives as long as the program
    modalLoops->Register();
    // GLib's own signal sources: the handler only marks the signal, and the GUI thread's main
    // context (a nested modal loop's too) dispatches it.
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        g_unix_signal_add(signal, onSignal, nullptr);
    watchDisplay();
}

bool DesktopClose::isDestroyed(const wxWindow& window) {
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(&window));
    GtkWidget* widget = top ? top->GetHandle() : nullptr;
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    return shown
               ? gdk_window_is_destroyed(shown)
               : widget && g_object_get_data(G_OBJECT(widget), goneMark) && !gtk_widget_get_realized(widget);
}

void DesktopClose::leaveNow() {
    leave();
}

void DesktopClose::request() {
    if (!closing)
        closing = g_timeout_add(50, closeStep, nullptr);
}

DesktopClose::BeforeLeaving::BeforeLeaving(std::function<void()> save)
    : save(std::move(save)), earlier(latestGuard) {
    latestGuard = this;
}

void DesktopClose::BeforeLeaving::runAll() {
    for (BeforeLeaving* guard = latestGuard; guard; guard = guard->earlier)
        try {
            guard->save();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", g_get_prgname() ? g_get_prgname() : "program", error.what());
        } catch (...) {
        }
}

DesktopClose::BeforeLeaving::~BeforeLeaving() {
    for (BeforeLeaving** link = &latestGuard; *link; link = &(*link)->earlier)
        if (*link == this) {
            *link = earlier;
            return;
        }
}
