/*
 * Gives each model test its own temporary folder, used for the simulator's state and registry,
 * with the shipped config copied there and loaded. TearDown deletes the camera and config
 * singletons, resets the simulator and removes the folder. Helpers list the simulator's journal,
 * read and write files, build settings text, probe films with ffprobe and ffmpeg, and run the wx
 * event loop until a condition holds.
 */
#include "tolvane_model/tests/ModelTestSupport.h"

#include "pemblon/strings/StringTable.h"
#include "platform/zeko/TestPattern.h"
#include "platform/zeko/tests/RunCommand.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

namespace tvmtest {

// SetUp clears its count and messages, so each test sees only its own dialogs.
AnsweredDialogs dialogs;

namespace {

using zeko::test::runCommand;

// This is taken during static initialization, so it names the thread that started the test
// program; optimizeEnd compares against it.
std::thread::id mainThread = std::this_thread::get_id();

} // namespace

void ModelTest::SetUp() {
    char pattern[] = "/tmp/tolvane_model_test_XXXXXX";
    // mkdtemp replaces the XXXXXX in place; on failure the test stops with dir_ still empty.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("ZEKO_SIM_STATE_DIR", dir_.c_str(), 1);
    setenv("ZEKO_REGISTRY_DIR", dir_.c_str(), 1);
    unsetenv("ZEKO_SIM_CAMERAS");
    // Both directories are set before the reset, and any camera list from the environment is
    // removed first.
    ASSERT_EQ(zksim_Reset(), 0) << zksim_DescriptionError();
    zksim_SetDelays(0, 0);
    // Tests that change settings write to this copy, never to the shipped file.
    writeFile(configPath(), readFile(std::string(TOLVANE_RES_DIR) + "/config.xml"));
    Tolvane_model::Config::getInstance()->load(configPath().c_str());
    // The journal is cleared last, so calls made during setup never show up in a test's checks.
    zksim_JournalClear();
    dialogs.count = 0;
    dialogs.messages.clear();
}

void ModelTest::TearDown() {
    delete Tolvane_model::Camera::getInstance();
    delete Tolvane_model::Config::getInstance();
    unsetenv("ZEKO_SIM_CAMERAS");
    zksim_Reset();
    // Only a path under /tmp/ is removed, so an empty dir_ from a failed SetUp never reaches rm
    // -rf.
    if (dir_.rfind("/tmp/", 0) == 0)
        runCommand("rm -rf '" + dir_ + "'", nullptr);
}

void ModelTest::useCameras(const std::string& description) {
    ASSERT_EQ(zksim_UseDescription(description.c_str()), 0) << zksim_DescriptionError();
    zksim_SetDelays(0, 0);
    zksim_JournalClear();
}

std::vector<ZkSimCall> journal() {
    std::vector<ZkSimCall> out(static_cast<size_t>(zksim_JournalSize()));
    for (size_t i = 0; i < out.size(); ++i)
        zksim_JournalEntry(static_cast<int>(i), &out[i]);
    return out;
}

std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const ZkSimCall& c : journal())
        if (std::string(c.function) != "zk_fn70")
            out.push_back(c.function);
    return out;
}

ZkSimCall lastCall(const char* function) {
    const std::vector<ZkSimCall> all = journal();
    // Counting down with i-- > 0 visits the last entry first and stops after index 0 without
    // wrapping the unsigned index.
    for (size_t i = all.size(); i-- > 0;)
        if (std::string(all[i].function) == function)
            return all[i];
    ADD_FAILURE() << "no call of " << function;
    // After the failure is recorded, an empty entry is returned so the caller can go on.
    return ZkSimCall{};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A missing file streams nothing, so the result is an empty string.
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string tolvaneText(unsigned id) {
    return PBN::Strings::StringTable::get().getString("Tolvane", id).str();
}

std::string configWith(const std::string& camera, const std::string& children) {
    // For example, configWith("Cam", "<X/>") places <Cam><X/></Cam> inside CameraSettings.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Tolvane>\n  <Language>English</Language>\n"
           "  <CameraSettings>\n    <" +
           camera + ">" + children + "</" + camera + ">\n  </CameraSettings>\n</Tolvane>\n";
}

bool haveFfprobe() {
    int status = -1;
    // command -v exits with 0 only when the program is found.
    runCommand("command -v ffprobe >/dev/null 2>&1", &status);
    return status == 0;
}

int filmFrames(const std::string& path) {
    int status = -1;
    const std::string out = runCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                       "stream=nb_read_frames -of csv=p=0 '" +
                                           path + "' 2>/dev/null",
                                       &status);
    if (status != 0 || out.empty())
        return -1;
    // atoi reads the leading digits, so ffprobe's trailing newline does no harm.
    return std::atoi(out.c_str());
}

std::vector<int> filmImageNumbers(const std::string& path) {
    // Only the top-left 112x16 corner of each frame is decoded, one grey byte per pixel.
    constexpr int width = 112, height = 16;
    const std::string corners =
        runCommand("ffmpeg -v error -i '" + path + "' -vf crop=" + std::to_string(width) + ":" +
                   std::to_string(height) + ":0:0 -f rawvideo -pix_fmt gray - 2>/dev/null");
    std::vector<int> numbers;
    // Each frame takes 112*16 = 1792 bytes; an incomplete tail is ignored.
    for (size_t at = 0; at + width * height <= corners.size(); at += width * height)
        numbers.push_back(zeko::sim::TestPattern::decodeCounter(
            reinterpret_cast<const uint8_t*>(corners.data() + at), width, 1));
    return numbers;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // done is checked before the clock, so a condition that already holds returns true even after
    // the deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // One pass of pending events, timers included, as the running program's loop would do.
        while (loop.Pending())
            loop.Dispatch();
        // ProcessPendingEvents also handles work queued with CallAfter, which the loop's Dispatch
        // alone may leave waiting.
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        // This waits at most 5 ms for new events before done is checked again.
        loop.DispatchTimeout(5);
    }
    return true;
}

CountingListener::~CountingListener() {
    // Removing itself keeps the camera from calling a listener that no longer exists.
    Tolvane_model::Camera::getInstance()->removeListener(this);
}

void CountingListener::optimizeEnd() {
    // The flags are atomic because this may run on another thread while the test reads them.
    if (std::this_thread::get_id() != mainThread)
        onOtherThread = true;
    ++optimizeEnds;
}

} // namespace tvmtest
