/*
 * Runs one test of this same program in a child process on a display server of its own, optionally
 * under openbox, and reports how the child ended. The parent side (run) starts Xvfb, spawns the
 * child with the record file's path in its environment, waits for "shown", then kills the display
 * or signals the child and times its exit. The child side (note, leavesBehind) appends lines to
 * that record. After the child is gone, run removes the paths the child named, keeps the other
 * lines and deletes its temporary folder.
 */
#include "platform/common/tests/DisplayChild.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zeko::test {

namespace {

constexpr const char* recordVariable = "ZEKO_CHILD_RECORD";
// Prefix of a record line that names a path for the parent to remove; such lines never reach
// happened.
constexpr const char* removeLine = "remove ";

// A missing file reads as empty, so polling the record before the child has written it simply
// finds nothing.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls every 20 ms until done holds or time runs out, then asks once more, so a condition that
// turns true at the deadline still counts.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// argv is taken by value and env is copied because posix_spawnp needs mutable char pointers into
// strings that outlive the call; returns 0 when the program could not be started.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& env,
            const std::function<void(posix_spawn_file_actions_t&)>& files) {
    std::vector<char*> args, envp;
    for (auto& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> copy = env;
    for (auto& v : copy)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    files(actions);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Zeroes pid after reaping, so a later call on the same variable does nothing.
void end(pid_t& pid, int signal) {
    if (pid <= 0)
        return;
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

} // namespace

DisplayChild DisplayChild::run(const Options& options) {
    DisplayChild child;
    // mkdtemp rewrites the XXXXXX in place, so this must be a writable array.
    char folder[] = "/tmp/zeko_display_child_XXXXXX";
    if (!mkdtemp(folder))
        return child;
    const std::string record = std::string(folder) + "/record", errors = std::string(folder) + "/stderr",
                      ready = std::string(folder) + "/openbox";
    int readyPipe[2];
    if (pipe(readyPipe) != 0)
        return child;
    std::vector<std::string> env;
    // DISPLAY is dropped so the children reach only the new server; it is added back once Xvfb
    // gives its number.
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("DISPLAY=", 0) != 0)
            env.emplace_back(*v);
    // With -displayfd 3, Xvfb picks a free display and writes its number and a newline to
    // descriptor 3, the pipe's write end.
    pid_t server = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", options.screen, "-nolisten", "tcp"}, env,
                         [&](posix_spawn_file_actions_t& actions) {
                             posix_spawn_file_actions_adddup2(&actions, readyPipe[1], 3);
                             posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
                         });
    // With the parent's write end closed, read returns 0 if Xvfb dies without writing, instead of
    // blocking.
    close(readyPipe[1]);
    char number[32] = {};
    ssize_t got = 0;
    // Reads one byte at a time up to the newline, keeping room for the terminating zero: "99\n"
    // gives got 2 and DISPLAY=:99.
    while (server > 0 && got < ssize_t(sizeof number) - 1 && read(readyPipe[0], number + got, 1) == 1 &&
           number[got] != '\n')
        ++got;
    close(readyPipe[0]);
    pid_t manager = 0;
    if (server > 0 && got > 0) {
        env.push_back("DISPLAY=:" + std::string(number, size_t(got)));
        child.display = true;
        if (options.managed) {
            // openbox runs its startup command only once it manages the display, so the touched
            // file marks it ready.
            manager = spawn({"openbox", "--startup", "touch " + ready}, env,
                            [](posix_spawn_file_actions_t& actions) {
                                posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
                            });
            child.display = manager > 0 && waitFor([&] { return access(ready.c_str(), F_OK) == 0; },
                                                   std::chrono::seconds(10));
        }
    }
    if (child.display) {
        // The child leaves without its exit handlers: what it makes in the temporary folder (the
        // test environment's own folder) goes with the run's.
        const std::string temporary = std::string(folder) + "/tmp";
        mkdir(temporary.c_str(), 0700);
        env.push_back("TMPDIR=" + temporary);
        env.push_back(std::string(recordVariable) + "=" + record);
        env.insert(env.end(), options.env.begin(), options.env.end());
        // Restarts this binary with only the wanted test; the disabled test never runs in an
        // ordinary pass.
        pid_t pid =
            spawn({"/proc/self/exe", "--gtest_filter=" + options.test, "--gtest_also_run_disabled_tests"},
                  env, [&](posix_spawn_file_actions_t& actions) {
                      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
                      posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
                  });
        if (pid > 0) {
            child.shown = waitFor([&] { return readFile(record).find("shown\n") != std::string::npos; },
                                  std::chrono::seconds(120));
            // signal takes precedence over killDisplay; with neither, the child is left to end by
            // itself.
            if (child.shown && options.signal)
                kill(pid, options.signal);
            else if (child.shown && options.killDisplay)
                end(server, SIGKILL);
            const auto ended = std::chrono::steady_clock::now();
            bool reaped = false;
            child.exited =
                child.shown &&
                waitFor([&] { return reaped = reaped || waitpid(pid, &child.status, WNOHANG) == pid; },
                        std::chrono::seconds(options.leaveSeconds));
            if (child.exited)
                child.leftAfter =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - ended).count();
            // A child that hung or never showed is killed and reaped; exited stays false, so
            // ending reports "hung".
            if (!child.exited) {
                kill(pid, SIGKILL);
                waitpid(pid, &child.status, 0);
            }
        }
    }
    end(manager, SIGTERM);
    // server is already 0 here if killDisplay ended it.
    end(server, SIGTERM);
    std::istringstream lines(readFile(record));
    std::error_code ignored;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(removeLine, 0) == 0)
            std::filesystem::remove_all(line.substr(std::strlen(removeLine)), ignored);
        else
            child.happened += line + "\n";
    child.stderrText = readFile(errors);
    std::filesystem::remove_all(folder, ignored);
    return child;
}

// Without the variable, as in an ordinary run, nothing is written; reopening and flushing per line
// keeps each line even if the child is killed right after.
void DisplayChild::note(const std::string& what) {
    const char* path = std::getenv(recordVariable);
    if (!path)
        return;
    std::ofstream(path, std::ios::app) << what << '\n' << std::flush;
}

void DisplayChild::leavesBehind(const std::string& path) {
    note(removeLine + path);
}

// WIFEXITED and WTERMSIG decode the waitpid status: a normal exit with code 1 gives "exit 1", an
// abort gives "signal 6".
std::string DisplayChild::ending() const {
    if (!exited)
        return "hung";
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    return "signal " + std::to_string(WTERMSIG(status));
}

long DisplayChild::stderrLines() const {
    // Not the program's: the race checks' runtime says so at start when its symbolizer cannot
    // read one of the loaded objects.
    std::istringstream lines(stderrText);
    long count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.rfind("LLVMSymbolizer: ", 0) != 0;
    return count;
}

} // namespace zeko::test
