/*
 * Starts a private D-Bus session daemon while this file's statics are built and puts its address,
 * among other settings, into the environment, so the toolkit started later in the process finds
 * that bus. ReadAccessible runs the system Python on the embedded AT-SPI script, passing this
 * process's pid and the kind of report, and sends the script's standard output into a temporary
 * file. While the reader runs, this process waits through yieldUntil, so its own accessible
 * objects can answer the reader's queries. A reader past its deadline is killed, and what it wrote
 * is still read back. LinesWith then picks lines out of that text.
 */
#include "platform/common/tests/AccessibleReader.h"

#include "platform/common/tests/WindowManager.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so the reader inherits this process's environment, including the bus
// address and settings that SessionBus sets.
extern char** environ;

namespace zeko::test {

namespace {

// A private session bus, started before GTK starts (static initialisation), so that GTK's
// accessibility bridge finds it, and stopped when the program ends.
class SessionBus {
public:
    // With --print-address=1 and --print-pid=1, both values go to standard output, the address
    // first and then the pid, each on its own line. The two fgets calls read them in that order.
    SessionBus() {
        FILE* out = popen(
            "dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null", "r");
        // When popen fails, daemon stays -1, Running reports false and no environment variable is
        // changed.
        if (!out)
            return;
        char address[512] = {}, pid[32] = {};
        // Both lines must arrive. Otherwise nothing is set and the bus counts as not running.
        if (fgets(address, sizeof address, out) && fgets(pid, sizeof pid, out)) {
            // fgets keeps the newline. Cutting at it leaves the bare address.
            address[strcspn(address, "\n")] = 0;
            setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
            // Said outright: a program's own default (off, where it needs no reader) must not win.
            setenv("NO_AT_BRIDGE", "0", 1);
            // Settings in memory: a file chooser would otherwise reach the settings service over
            // this bus, and GIO ends the program when the bus stops at exit.
            setenv("GSETTINGS_BACKEND", "memory", 1);
            // atol stops at the trailing newline, so "1234\n" gives 1234. A line that holds no
            // number gives 0, which Running treats as not running and the destructor leaves alone.
            daemon = static_cast<pid_t>(std::atol(pid));
        }
        pclose(out);
    }
    // Runs during static destruction, after main has returned. The signal is sent only when a pid
    // above zero was read.
    ~SessionBus() {
        if (daemon > 0)
            kill(daemon, SIGTERM);
    }
    bool Running() const { return daemon > 0; }

private:
    pid_t daemon = -1;
};

const SessionBus bus;

} // namespace

bool AccessibilityBusRunning() {
    return bus.Running();
}

namespace {

// The reader; see ReadAccessible for what it prints.
const char* const reader = R"(
import sys, time, pyatspi
pid, what = int(sys.argv[1]), sys.argv[2]
containers = (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE)
def say(node, role):
    if what == "timed" and role in containers:
        start, rows = time.monotonic(), 0
        for i in range(node.childCount):
            row = node.getChildAtIndex(i)
            if row.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL):
                row.name, row.getState(), row.getAttributes()
                rows += 1
        print("%s|%s|%d|%.3f" % (node.getRoleName(), node.name, rows, time.monotonic() - start))
        return False
    if what == "objects" and role in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM):
        print("%s|%s|%s" % (node.parent.name, node.path, node.name))
    if what == "labels" and role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC):
        print("%s|%s" % (node.name, node.description))
        if role == pyatspi.ROLE_LABEL:
            try:
                node.get_text(0, node.get_character_count())
            except Exception:
                pass
    if what == "rows" and role in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM):
        states = node.getState()
        print("%s|%s|%s|%s|%s|%s" % (node.parent.getRoleName(), node.getRoleName(), node.name,
              "selected" if states.contains(pyatspi.STATE_SELECTED) else "-",
              "expanded" if states.contains(pyatspi.STATE_EXPANDED) else "-",
              "showing" if states.contains(pyatspi.STATE_SHOWING) else "-"))
    if what == "places" and role in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM):
        level = [a[6:] for a in node.getAttributes() if a.startswith("level:")]
        branch = "-"
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_NODE_CHILD_OF and relation.getNTargets():
                branch = relation.getTarget(0).name
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("%s|%s|%s|%s|%d,%d,%d,%d" % (node.parent.name, node.name, level[0] if level else "-", branch,
              box.x, box.y, box.width, box.height))
    if what == "fields" and role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_COMBO_BOX,
                                     pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE) or \
            (what == "fields" and role == pyatspi.ROLE_PANEL and node.name):
        labels = []
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                labels += [relation.getTarget(i).name for i in range(relation.getNTargets())]
        print("%s|%s|%s" % (node.getRoleName(), node.name, ",".join(labels)))
    if what == "said" and role in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_LIST,
                                   pyatspi.ROLE_TREE, pyatspi.ROLE_PANEL, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
                                   pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX):
        states = node.getState()
        said = [n for n, s in (("checkable", pyatspi.STATE_CHECKABLE), ("checked", pyatspi.STATE_CHECKED),
                               ("indeterminate", pyatspi.STATE_INDETERMINATE),
                               ("expandable", pyatspi.STATE_EXPANDABLE), ("expanded", pyatspi.STATE_EXPANDED),
                               ("selected", pyatspi.STATE_SELECTED)) if states.contains(s)]
        level = [a[6:] for a in node.getAttributes() if a.startswith("level:")]
        print("%s|%s|%s|%s" % (node.getRoleName(), node.name, ",".join(said) or "-", level[0] if level else "-"))
    if what == "focused" and node.getState().contains(pyatspi.STATE_FOCUSED):
        print("%s|%s" % (node.getRoleName(), node.name))
    if what == "everything":
        # What a reader asks of every object it passes.
        node.name, node.description, node.getRoleName(), node.getIndexInParent(), node.getAttributes()
        states = node.getState()
        states.contains(pyatspi.STATE_SHOWING)
        for relation in node.getRelationSet():
            [relation.getTarget(i).name for i in range(relation.getNTargets())]
        try:
            node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            pass
        try:
            text = node.queryText()
            text.getText(0, text.characterCount)
        except NotImplementedError:
            pass
        print(node.getRoleName())
    return True
def walk(node, depth):
    if node is None or depth > 50:
        return
    try:
        if say(node, node.getRole()) is False:
            return
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1)
    except Exception:
        pass
for app in pyatspi.Registry.getDesktop(0):
    try:
        if app is not None and app.get_process_id() == pid:
            walk(app, 0)
    except Exception:
        pass
)";

} // namespace

// `what` reaches the script as sys.argv[2] and picks which branch of say prints.
std::string ReadAccessible(const char* what, int deadlineMs) {
    // mkstemp fills in the XXXXXX and opens the file. Because the output goes to a file and not a
    // pipe, a reader that prints a lot cannot block on a full pipe while this process sits in
    // yieldUntil.
    char path[] = "/tmp/zeko_atspi_XXXXXX";
    const int fd = mkstemp(path);
    // A failed mkstemp gives the same empty text as a reader that printed nothing.
    if (fd < 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the temporary file becomes standard output. Standard error stays this
    // process's.
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    const std::string self = std::to_string(getpid());
    // argv needs writable char*, so the literals are copied into arrays, and the script and kind
    // into strings whose data() is not const.
    char python[] = "python3", dashC[] = "-c";
    std::string script = reader, kind = what;
    // After -c, Python sees sys.argv as "-c", then the pid, then the kind. For pid 4321 and "rows"
    // that is ["-c", "4321", "rows"].
    char* argv[] = {python, dashC, script.data(), const_cast<char*>(self.c_str()), kind.data(), nullptr};
    pid_t child = -1;
    // The system's Python, which the Debian package of the AT-SPI bindings installs into.
    const bool started = posix_spawn(&child, "/usr/bin/python3", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own duplicate of the descriptor. The parent's copy is closed, and the file
    // is reached again by its path.
    close(fd);
    if (started) {
        int status = 0;
        // WNOHANG lets each check return at once, so the loop can keep yielding. The check that
        // sees the child's pid has also reaped it. Past the deadline, the child is killed and then
        // waited for without WNOHANG, so it is reaped as well.
        if (!yieldUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, deadlineMs)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    // Read even when the spawn failed or the reader was killed, so partial output is returned.
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path);
    return text;
}

// Splits at each '\n'. A last line without a newline is still examined, and a trailing newline
// adds no empty line, because start then equals the size. An empty part matches every line. For
// example, "a|b\nc|d\n" with "c" gives {"c|d"}.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find(part) != std::string::npos)
            found.push_back(line);
        start = end + 1;
    }
    return found;
}

} // namespace zeko::test
