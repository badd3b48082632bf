// The live view on a fast simulated camera, under an X server: ticks per second (one image
// fetched and drawn per tick), the camera's distinct images shown per second (read from the frame
// number the simulator draws into each image) against the camera's rate, the GUI thread's CPU
// time per second of wall time and per image shown, and the program's peak resident memory. Frames are
// rendered by the simulator inside the tick, so the busy time includes the rendering that
// ZekoSimBench measures alone. Sizes: 1280 x 1024 colour at 30 and 60 images a second, and large
// monochrome sensors at the rate a 1000 MHz pixel clock allows: 4096 x 4096 at 58, 16384 x 16384
// at 3.6 (whose RGB copy alone would be 805 MB). Targets: 4096 x 4096 shows at least 90 % of the
// camera's images at no more than 17.5 ms of CPU each; 16384 x 16384 shows every image, resident
// within the sensor's size (268 MB) plus 300 MB.
#include "pemblon/core/HelperFuncs.h"
#include "pemblon/strings/StringTable.h"
#include "pemblon/xml/XMLDoc.h"
#include "platform/zeko/TestPattern.h"
#include "platform/zeko/zeko_api.h"
#include "platform/zeko/zeko_sim_control.h"
#include "tolvane/MainWnd.h"
#include "tolvane_model/Camera.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/timer.h>

using PBN::HelperFuncs;
using PBN::Strings::ostring;

namespace {

void pump(int ms) {
    wxGUIEventLoop loop;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    end.StartOnce(ms);
    loop.Run();
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// A simulated camera: its sensor name, size, colour, pixel clock (MHz) and rate.
struct Sensor {
    std::string name;
    int width, height;
    int clock;
    double rate;
};

// Colour at 30 and 60: rate <= clock / ((w + 64) (h + 24)).
Sensor colourSensor(int rate) {
    return {"ZK1480F" + std::to_string(rate) + "-C", 1280, 1024, rate == 30 ? 43 : 85, double(rate)};
}

Sensor monoSensor(int side) {
    return {"ZK" + std::to_string(side) + "-M", side, side, 1000, side == 4096 ? 58 : 3.6};
}

std::string description(const Sensor& sensor) {
    std::ostringstream text;
    text << "[camera]\nserial = 4102899000\nsensor = " << sensor.name << "\nwidth = " << sensor.width
         << "\nheight = " << sensor.height << "\nclock_min = 5\nclock_max = " << sensor.clock
         << "\nclock = " << sensor.clock << "\nframe_rate = " << sensor.rate << "\n";
    return text.str();
}

// The program folder's settings file, with the factory values of every camera here.
void writeSettings() {
    const std::string dir = HelperFuncs::getAppDir().str() + "res";
    if (!wxDirExists(dir))
        wxMkdir(dir);
    std::ofstream out(dir + "/config.xml");
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Tolvane>\n<Language>English</Language>\n"
           "<CameraSettings>\n";
    for (const Sensor& sensor : {colourSensor(30), colourSensor(60), monoSensor(4096), monoSensor(16384)})
        out << "<" << sensor.name << "><MasterGain>0</MasterGain><RedGain>0</RedGain><GreenGain>0</GreenGain>"
            << "<BlueGain>0</BlueGain><AutoGain>false</AutoGain><Brightness>128</Brightness>"
            << "<Exposure>10</Exposure><Clock>" << sensor.clock
            << "</Clock><Gamma>100</Gamma><BLEnable>false</BLEnable>"
            << "<BlackLevel>0</BlackLevel><ColorMode>129</ColorMode><ColorCorrection>0</ColorCorrection></"
            << sensor.name << ">\n";
    out << "</CameraSettings>\n</Tolvane>\n";
}

// The frame number the simulator drew into the camera's latest image (taking it as the viewer
// does: an image due by now is made, as it would be at the viewer's next tick).
int latestFrame(const Tolvane_model::Camera& camera) {
    int number = 0;
    char* buffer = nullptr;
    char* latest = nullptr;
    zk_fn70(camera.getCamHandle(), &number, &buffer, &latest);
    if (!latest)
        return -1;
    return zeko::sim::TestPattern::decodeCounter(reinterpret_cast<const uint8_t*>(latest),
                                                 camera.getMaxWidth(), camera.isColor() ? 3 : 1);
}

// The most the program held in memory since the last call (the kernel's peak is reset each time).
double peakResidentMegabytes() {
    double peak = 0;
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                peak = std::atof(line.c_str() + 6) / 1024.0;
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

void measure(benchmark::State& state, const Sensor& sensor) {
    if (zksim_UseDescription(description(sensor).c_str()) != 0) {
        state.SkipWithError(zksim_DescriptionError());
        return;
    }
    {
        PBN::XML::XMLDoc strings(HelperFuncs::getAppDir() + ostring("res/Tolvane.xml"), true, false);
        PBN::Strings::StringTable::get().load("Tolvane", strings.getRoot());
    }
    auto* main = new Tolvane::MainWnd(wxPoint(0, 0), wxSize(1280, 1024));
    main->Show();
    pump(200);
    wxCommandEvent live(wxEVT_MENU, Tolvane::MainWnd::ID_LIVE);
    main->GetEventHandler()->ProcessEvent(live);
    if (!main->isLive()) {
        state.SkipWithError("live view did not start");
        main->Close(true);
        return;
    }
    pump(1500); // settle
    const Tolvane_model::Camera& camera = *Tolvane_model::Camera::getInstance();
    // A large sensor gives few images a second: measured longer, so that one more or less counts little.
    const int ms = sensor.rate < 10 ? 20000 : 10000;
    double ticks = 0, shown = 0, busy = 0, cpuPerImage = 0, resident = 0;
    for (auto _ : state) {
        zksim_JournalClear();
        const int first = latestFrame(camera);
        peakResidentMegabytes();
        const double cpu = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        pump(ms);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double used = threadSeconds() - cpu;
        // The counter has 16 bits: it wraps after 65536 images, far beyond a run's.
        const int images = (latestFrame(camera) - first + 65536) % 65536;
        ticks = zksim_JournalCount("zk_fn70") / wall;
        shown = images / wall;
        busy = used / wall;
        cpuPerImage = images > 0 ? used / images * 1000 : 0;
        resident = peakResidentMegabytes();
    }
    state.counters["camera_fps"] = Tolvane_model::Camera::getInstance()->getFrameRate();
    state.counters["ticks_per_s"] = ticks;
    state.counters["shown_fps"] = shown;
    state.counters["shown_share"] = shown / state.counters["camera_fps"];
    state.counters["gui_busy_share"] = busy;
    state.counters["cpu_ms_per_image"] = cpuPerImage;
    state.counters["peak_resident_mb"] = resident;
    main->Close(true);
    pump(100);
}

void LiveView(benchmark::State& state) {
    measure(state, colourSensor(static_cast<int>(state.range(0))));
}
BENCHMARK(LiveView)->Arg(30)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void LiveViewMono(benchmark::State& state) {
    measure(state, monoSensor(static_cast<int>(state.range(0))));
}
BENCHMARK(LiveViewMono)->Arg(4096)->Arg(16384)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    char state[] = "/tmp/tolvane_bench_XXXXXX";
    if (!mkdtemp(state))
        return 1;
    setenv("ZEKO_SIM_STATE_DIR", state, 1);
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    static wxChar name[] = wxT("tolvane_live_view_bench");
    static wxChar* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 1;
    wxTheApp->CallOnInit();
    HelperFuncs::initLib();
    writeSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HelperFuncs::releaseLib();
    wxEntryCleanup();
    std::system((std::string("rm -rf '") + state + "'").c_str());
    return 0;
}
