#pragma once

#include <string>
#include <vector>

namespace zeko::test {

// One of the test program's own tests (a DISABLED_ one) run in a process of its own on a display
// server of its own (Xvfb, with openbox on it when asked), for what ends a program: the display
// server killed under it, a window destroyed from outside, a signal. The child says what happened in a
// record file, one line at a time; "shown" tells the parent that it is ready.
class DisplayChild {
public:
    struct Options {
        std::string test;                    // the child test's full name, Suite.DISABLED_Name
        bool managed = false;                // openbox on the display
        bool killDisplay = true;             // the display server is killed once the child is shown
        std::vector<std::string> env;        // NAME=value for the child, beside DISPLAY and the record's
        std::string screen = "1280x1024x24"; // the display's size and depth, as Xvfb takes them
        int signal = 0;                      // sent to the child once it is shown instead, if not 0
        int leaveSeconds = 5;                // how long the child may take to leave after its end
    };
    bool display = false; // a display server of its own (and openbox, if asked) started
    bool shown =
        false; // the child said it was ready within 120 s (a loaded machine starts a sanitizer child slowly)
    bool exited = false;    // the child ended within leaveSeconds of its end (else it is killed)
    double leftAfter = -1;  // the seconds it took to leave after its end
    int status = -1;        // waitpid's
    std::string happened;   // the child's record
    std::string stderrText; // what the child printed on its standard error

    static DisplayChild run(const Options& options);
    // The child's side: adds a line to the record (flushed at once).
    static void note(const std::string& what);
    // The child's side: names a file or folder it made outside its temporary folder (TMPDIR),
    // which it cannot remove as it leaves; the parent removes it once the child ended.
    static void leavesBehind(const std::string& path);
    // "exit 0", "exit 1", "signal 6", or "hung".
    std::string ending() const;
    // The lines the child printed on its standard error (the sanitizer runtime's aside): the
    // program's own word that its display went is one; toolkit warnings are more.
    long stderrLines() const;
};

} // namespace zeko::test
