#pragma once

// A screen reader's view of this test program: its accessible tree walked over AT-SPI by a
// reader in another process (the system's Python with its AT-SPI bindings), while this process
// keeps its event loop running. Linking this starts a session bus of the program's own before the
// toolkit starts (the accessibility bus is started from it on demand) and stops it at exit.

#include <string>
#include <vector>

namespace zeko::test {

// False when dbus-daemon could not be started.
bool AccessibilityBusRunning();

// What the reader prints, one line each, for `what`:
//   "labels"     "name|description" of every static text and label;
//   "rows"       "container role|row role|name|selected|expanded|showing" of every list and tree row;
//   "places"     "container name|row name|level|branch row|x,y,width,height" of every row;
//   "fields"     "role|name|labelled by" of every field, check box, list, tree and named panel;
//   "said"       "role|name|states|level" of every row, list, tree, panel, field and button, the
//                states among checkable, checked, indeterminate, expandable, expanded, selected;
//   "focused"    "role|name" of what has the focus;
//   "objects"    "container name|object path|name" of every list and tree row: the path tells
//                one row's object from another's;
//   "timed"      "role|name|rows|seconds" of every list, tree and table: how long a reader took
//                to read its rows' names, states and attributes, one row after the other;
//   "everything" the role of every object, after asking it what a reader asks.
// A reader that has not done after `deadlineMs` is stopped, and what it printed until then is
// returned.
std::string ReadAccessible(const char* what, int deadlineMs = 30000);

// The lines of `text` that hold `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part);

} // namespace zeko::test
