// A 256 MB download from lighttpd on the loopback interface: through HTTPHandle into a file and
// into memory, against the curl command line into a file and into /dev/null. On a shared machine
// the load changes from one second to the next, so each comparison runs the two sides in turn,
// round after round, and reports the median of each and their ratio: the handle should stay
// within 1.1x of the command line into a file and within 1.3x into memory, where it also pays
// for touching 256 MB of fresh memory (measured on its own as the floor). The first download of
// a program is measured apart, in fresh processes (see BM_FirstMemoryDownload...).
//
// Measured 2026-12-10 on the 8-core build machine while six other builds ran (load 5-14), GCC
// tree, transparent huge pages enabled=madvise and defrag=madvise, each comparison interleaved
// round by round. First run of all benchmarks (load 5-6):
//   15 warm rounds, memory vs curl -o /dev/null: 162 ms vs 170 ms (0.95x).
//   8 fresh processes, the first download into memory vs a fresh curl -o /dev/null: the
//   download 207 ms vs curl's whole process 190 ms (1.09x; rounds 173-466 ms, curl 168-229 ms);
//   the whole process, start-up included, 296 ms (1.56x): starting a program that links Pemblon
//   (wx and its libraries) costs 57-95 ms before the download begins.
//   File vs curl -o file: 1156 ms vs 1009 ms (1.15x, the disk shared with the builds).
//   Touching 256 MB of fresh memory without the 2 MiB page advice: 259 ms.
// Three more runs of the memory benchmarks at load 9-14: warm 0.66-1.05x; fresh, the download
// 1.63x, 1.17x and 1.14x (rounds 123-530 ms), the whole process 2.06x, 1.62x and 1.55x.
// Without the advice the memory download took 417 ms warm and 419 ms fresh (2.3x and 2.9x
// curl): every 4 KiB page then costs a fault. First touches of 256 MB in fresh processes took
// 34-418 ms with the advice and 212-282 ms without. Prefaulting with MADV_POPULATE_WRITE (in
// first-touch tests) and reserving the whole announced 256 MB up front (two runs beside the
// ones above: fresh 1.54x and 1.04x) changed nothing beyond the noise. So the advice stays, and
// a program's first download pays for its fresh memory: within 1.3x of curl when free 2 MiB
// pages are at hand, up to 1.6x on a machine whose memory other builds churn.
// On the quiet machine (nothing else running), two runs of --benchmark_filter=Memory one after the
// other: warm, memory 110 ms vs curl 169 ms (0.65x) and 110 vs 164 ms (0.67x); fresh, the
// download 263 ms vs curl 181 ms (1.45x; the whole process 323 ms, 1.78x) and 172 vs 173 ms
// (0.99x; the whole process 227 ms, 1.31x). Touching 256 MB of fresh memory: 249-256 ms.
// The block's pages are now mapped ahead of the writer on a thread of its own (PagePrefaulter).
// Quiet machine, six runs each way taken in turn, with the prefaulter switched off for the
// "before" runs; download_ratio is the median download of 8 fresh processes over the median of
// 8 fresh curl processes:
//   fresh download_ratio, before: 0.94 1.42 0.99 1.48 1.17 1.01 (two over 1.3)
//   fresh download_ratio, after:  0.97 1.22 0.75 1.04 0.95 1.18
//   slowest fresh process, before 379-541 ms, after 308-388 ms
//   warm (15 rounds in one process), before 0.64-0.81x, after 0.52-0.63x curl
// The whole fresh process (1.16-1.63x after) also counts starting a program that links Pemblon
// with wx and its libraries, 60-90 ms before the download begins, which curl does not pay.
// Two prefault threads instead of one were no faster fresh (1.13 0.87 1.25) and slower warm
// (0.87-0.96x); without the 2 MiB page advice the prefaulter alone left the memory download at
// 1.5x warm and 2.0x fresh.
// Re-run: bench/pemblon_net_bench --benchmark_filter=Memory
//
// Into a file and over FTP (pyftpdlib, both directions, binary mode as curl transfers), against
// curl's own transfer time (%{time_total}, process start excluded); the handle should stay within
// 1.2x. Measured 2026-12-11, 15 rounds each, load 30-35 from the other builds: before, received
// data went to the file in one write call per 16 KiB piece; after, through FileSink in 1 MiB
// writes with a 512 KiB receive buffer.
//   HTTP into a file: before 641 ms vs curl 477 ms (1.34x), after 383 vs 605 ms (0.63x).
//   FTP download:     before 811 ms vs curl 539 ms (1.50x), after 325 vs 602 ms (0.54x).
//   FTP upload:       before 524-625 ms vs curl 509-595 ms (0.88-1.18x over four runs); with a
//                     512 KiB upload buffer 527-543 ms vs 511-512 ms (1.03x, 1.06x).
// In ASCII mode, the FTP handle's default, pyftpdlib converts every line end, and the download
// took 2065 ms against curl's binary 589 ms.
// Since the download goes to a temporary file (synced, then renamed over the file), measured
// 2026-12-13 at load 9-13: HTTP into a file 355 ms vs curl 511 ms (0.69x), FTP download 408 vs
// 603 ms (0.68x).
// Re-run: bench/pemblon_net_bench --benchmark_filter='File|Ftp'

#include "pemblon/net/FTPHandle.h"
#include "pemblon/net/HTTPHandle.h"
#include "pemblon/net/HTTPMultipartFormStream.h"
#include "pemblon/net/MultipartParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "pemblon/tests/net/LoopbackServers.h"

using PBN::Strings::ostring;

namespace {

constexpr size_t kSize = size_t(256) << 20;

struct Fixture {
    wxInitializer wx;
    std::unique_ptr<NetTest::Lighttpd> server;
    std::unique_ptr<NetTest::FtpServer> ftp;
    NetTest::TempDir out;
    Fixture() {
        curl_global_init(CURL_GLOBAL_ALL);
        server = NetTest::startLighttpd();
        NetTest::writeFile(server->root() + "/big.bin", NetTest::patternBytes(kSize));
    }
    std::string url() const { return server->url() + "/big.bin"; }
    // pyftpdlib on its own folder with the same file, started by the first FTP benchmark.
    NetTest::FtpServer& ftpServer() {
        if (!ftp) {
            ftp = NetTest::startFtp();
            NetTest::writeFile(ftp->root() + "/big.bin", NetTest::patternBytes(kSize));
            NetTest::writeFile(out.file("upload.bin"), NetTest::patternBytes(kSize));
        }
        return *ftp;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

constexpr int kRounds = 15;

bool curlCommand(const std::string& target) {
    const std::string command = "curl -s -f -o " + target + " " + fixture().url();
    return std::system(command.c_str()) == 0;
}

bool handleToFile(PBN::Net::HTTPHandle& handle) {
    return handle.doGET(ostring(fixture().out.file("handle.bin").c_str()), ostring("/big.bin"));
}

bool handleToMemory(PBN::Net::HTTPHandle& handle) {
    char* data = nullptr;
    const bool whole = handle.doGET(data, ostring("/big.bin")) == kSize;
    delete[] data;
    return whole;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs curl with the arguments given and returns the transfer's own time in ms as curl reports
// it (%{time_total}, so without starting the process), negative when it failed.
double curlTransferMs(const std::string& arguments) {
    const std::string command = "curl -s -f -w '%{time_total}' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[64] = {};
    const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    if (pclose(pipe) != 0 || !read)
        return -1;
    return std::strtod(buffer, nullptr) * 1000.0;
}

// A side of a comparison: runs once and returns its milliseconds, negative when it failed.
using TimedSide = std::function<double()>;

TimedSide wallClock(const std::function<bool()>& f) {
    return [f] {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = f();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return ok ? ms : -1.0;
    };
}

// Runs the command line and the handle in turn, kRounds times each, and reports the median
// milliseconds of each side and their ratio (handle / command line).
void sideBySide(benchmark::State& state, const TimedSide& command, const TimedSide& handle) {
    const auto timed = [](const TimedSide& f, std::vector<double>& into) {
        const double ms = f();
        into.push_back(ms);
        return ms >= 0;
    };
    std::vector<double> commandMs, handleMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (!timed(command, commandMs) || !timed(handle, handleMs)) {
                state.SkipWithError("download failed");
                return;
            }
        }
    }
    state.counters["curl_ms"] = median(commandMs);
    state.counters["handle_ms"] = median(handleMs);
    state.counters["ratio"] = median(handleMs) / median(commandMs);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRounds * kSize * 2));
}

void BM_FileAgainstCurlCommandLine(benchmark::State& state) {
    PBN::Net::HTTPHandle handle(ostring(fixture().server->url().c_str()));
    sideBySide(
        state, [] { return curlTransferMs("-o " + fixture().out.file("curl.bin") + " " + fixture().url()); },
        wallClock([&] { return handleToFile(handle); }));
}

void BM_MemoryAgainstCurlCommandLineToDevNull(benchmark::State& state) {
    PBN::Net::HTTPHandle handle(ostring(fixture().server->url().c_str()));
    sideBySide(state, wallClock([] { return curlCommand("/dev/null"); }),
               wallClock([&] { return handleToMemory(handle); }));
}

// FTP from and to pyftpdlib, a 256 MB file each way, against curl's own transfer time; in binary
// mode, as curl transfers (in ASCII, the handle's default, the server converts every line end).
void ftpAgainstCurl(benchmark::State& state, const std::string& curlArguments,
                    const std::function<bool(PBN::Net::FTPHandle&)>& transfer) {
    NetTest::FtpServer& ftp = fixture().ftpServer();
    PBN::Net::FTPHandle handle(ostring(ftp.url().c_str()), ostring("tester"), ostring("secret"));
    handle.setToBinary();
    sideBySide(
        state, [&] { return curlTransferMs("-u tester:secret " + curlArguments); },
        wallClock([&] { return transfer(handle); }));
}

void BM_FtpDownloadAgainstCurl(benchmark::State& state) {
    const std::string local = fixture().out.file("ftp-handle.bin");
    ftpAgainstCurl(state,
                   "-o " + fixture().out.file("ftp-curl.bin") + " " + fixture().ftpServer().url() + "big.bin",
                   [&](PBN::Net::FTPHandle& handle) {
                       return handle.doGET(ostring(local.c_str()), ostring("big.bin"));
                   });
}

void BM_FtpUploadAgainstCurl(benchmark::State& state) {
    const std::string url = fixture().ftpServer().url();
    const std::string local = fixture().out.file("upload.bin");
    ftpAgainstCurl(state, "-T " + local + " " + url + "curl-up.bin", [&](PBN::Net::FTPHandle& handle) {
        return handle.doPUT(ostring(local.c_str()), ostring("handle-up.bin"));
    });
}

// The first download of a program costs what no later one does (fresh memory, a first
// connection), which rounds in one process never see: kFreshRounds times, a fresh curl process
// into /dev/null and then a fresh process of this program downloading once into memory, each
// timed whole from outside; the child also reports its own download time.
constexpr int kFreshRounds = 8;
constexpr const char* kOneDownload = "--one-download";

// Runs the command through the shell and gives its wall time in ms, and what it printed.
bool timedCommand(const std::string& command, double& ms, std::string& output) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[256];
    output.clear();
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return status == 0;
}

void BM_FirstMemoryDownloadAgainstCurlInFreshProcesses(benchmark::State& state) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<double> curlMs, processMs, downloadMs;
    for (auto _ : state) {
        for (int round = 0; round < kFreshRounds; ++round) {
            double ms = 0;
            std::string output;
            if (!timedCommand("curl -s -f -o /dev/null " + fixture().url(), ms, output)) {
                state.SkipWithError("curl failed");
                return;
            }
            curlMs.push_back(ms);
            if (!timedCommand(self + " " + kOneDownload + " " + fixture().server->url(), ms, output)) {
                state.SkipWithError("download failed");
                return;
            }
            processMs.push_back(ms);
            downloadMs.push_back(std::strtod(output.c_str(), nullptr));
            std::fprintf(stderr, "fresh round %d: curl %.0f ms, process %.0f ms, its download %.0f ms\n",
                         round, curlMs.back(), processMs.back(), downloadMs.back());
        }
    }
    state.counters["curl_ms"] = median(curlMs);
    state.counters["process_ms"] = median(processMs);
    state.counters["download_ms"] = median(downloadMs);
    state.counters["ratio"] = median(processMs) / median(curlMs);
    state.counters["download_ratio"] = median(downloadMs) / median(curlMs);
    state.counters["max_process_ms"] = *std::max_element(processMs.begin(), processMs.end());
    state.counters["max_curl_ms"] = *std::max_element(curlMs.begin(), curlMs.end());
}

// The child of the benchmark above: one download into memory from the base URL given, its
// milliseconds written to standard output.
int oneDownload(const char* baseUrl) {
    wxInitializer wx;
    curl_global_init(CURL_GLOBAL_ALL);
    PBN::Net::HTTPHandle handle{ostring(baseUrl)};
    const auto start = std::chrono::steady_clock::now();
    const bool ok = handleToMemory(handle);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", ms);
    curl_global_cleanup();
    return ok ? 0 : 1;
}

// The floor of any download into memory: touching 256 MB of fresh memory once.
void BM_FreshMemoryTouch(benchmark::State& state) {
    for (auto _ : state) {
        char* block = new char[kSize + 1];
        std::memset(block, 1, kSize + 1);
        benchmark::DoNotOptimize(block);
        delete[] block;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// Splitting a multipart body into part files: 10^5 parts of 100 bytes, and 1 GB in 1,000 parts,
// written to the stream in one write and in 16 KiB writes, against Python's email package
// (message_from_bytes, in a child process that times only the parse). The stream should take at
// most Python's time. Measured 2026-12-11 at load 13-30, one write / 16 KiB writes / Python:
//   10^5 parts of 100 bytes: 7315 / 5474 / 1952 ms; in a second run 8404 / 7569 / 2703 ms, and
//     the parser alone into memory (in_memory_ms, as Python's email keeps the parts) 28 ms. 80 %
//     of a profile is the kernel creating and later removing the 2x10^5 part and header files,
//     which Python's email does not do.
//   1 GB in 1,000 parts: 715 / 1465 / 23753 ms; second run 1396 / 1266 / 41312 ms, in memory
//     1199 ms.
// Before (the pending bytes moved for each part, each part's name searched among all earlier
// ones), against after on the same smaller bodies in one run each:
//   10^4 parts: 1913 / 1003 ms before, 793 / 545 ms after; 2x10^4: 4906 / 2626 before, 1650 /
//     1097 after. 100 MB in 100 parts: 1263 / 137 before, 90 / 139 after; 200 MB in 200 parts:
//     4905 / 316 before, 150 / 240 after.
// The stream is handed the Content-Type, as Python's email is. The parser alone on the body's own
// boundary (own_boundary_in_memory_ms) holds the body until its close delimiter. Measured
// 2026-12-13 at load 9-13: 10^5 parts 11772 / 8125 / 3342 ms, in memory 18 ms, own boundary
// 36 ms; 1 GB in 1,000 parts 1049 / 1180 / 25373 ms, in memory 1009 ms, own boundary 2844 ms.
// Re-run: bench/pemblon_net_bench --benchmark_filter=Multipart
std::string multipartBody(size_t parts, size_t partBytes) {
    std::string line(76, 'Q');
    line += "\r\n";
    std::string payload;
    while (payload.size() + line.size() <= partBytes)
        payload += line;
    payload.append(partBytes - payload.size(), 'q');
    std::string body;
    body.reserve(parts * (partBytes + 96) + 16);
    for (size_t i = 0; i < parts; ++i) {
        body += "--bnd\r\nContent-ID: <p" + std::to_string(i) +
                ">\r\nContent-Type: application/octet-stream\r\n\r\n";
        body += payload;
        body += "\r\n";
    }
    body += "--bnd--\r\n";
    return body;
}

// Keeps every part's header and body in memory, as Python's email does.
class MemoryParts : public PBN::Net::MultipartParser::Sink {
public:
    std::vector<std::string> parts;
    bool acceptHeader(const char* block, size_t length) override {
        parts.emplace_back(block, length);
        parts.emplace_back();
        return true;
    }
    void partData(const char* data, size_t length) override { parts.back().append(data, length); }
    void endPart() override {}
};

constexpr const char* kPythonEmail =
    "import sys, time, email\n"
    "data = b'Content-Type: multipart/related; boundary=bnd\\r\\n\\r\\n' + open(sys.argv[1], 'rb').read()\n"
    "start = time.perf_counter()\n"
    "parts = len(email.message_from_bytes(data).get_payload())\n"
    "print((time.perf_counter() - start) * 1000, parts)\n";

void BM_MultipartAgainstPythonEmail(benchmark::State& state) {
    const size_t parts = static_cast<size_t>(state.range(0));
    const size_t partBytes = static_cast<size_t>(state.range(1));
    NetTest::TempDir dir;
    const std::string bodyPath = dir.file("body.bin");
    {
        const std::string body = multipartBody(parts, partBytes);
        std::ofstream(bodyPath, std::ios::binary)
            .write(body.data(), static_cast<std::streamsize>(body.size()));
    }
    const std::string script = dir.file("split.py");
    std::ofstream(script) << kPythonEmail;
    for (auto _ : state) {
        double pythonMs = 0;
        std::string output;
        if (!timedCommand("/usr/bin/python3 " + script + " " + bodyPath, pythonMs, output) ||
            std::strtoul(output.c_str() + output.find(' ') + 1, nullptr, 10) != parts) {
            state.SkipWithError("Python's email did not split the body");
            return;
        }
        const std::string body = NetTest::readFile(bodyPath);
        std::vector<double> streamMs;
        for (const size_t piece : {body.size(), size_t(16) << 10}) {
            PBN::Net::HTTPMultipartFormStream stream(ostring(dir.file("parts").c_str()));
            stream.setContentType(ostring("multipart/related; boundary=bnd"));
            const auto start = std::chrono::steady_clock::now();
            for (size_t at = 0; at < body.size(); at += piece)
                stream.Write(body.data() + at, std::min(piece, body.size() - at));
            stream.Close();
            streamMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (stream.getPartsCount() != parts || !stream.IsOk()) {
                state.SkipWithError("the stream did not split the body");
                return;
            }
        }
        // The splitting alone, without part files: on the boundary given, as Python's email has
        // it, and on the body's own, held until its close delimiter.
        for (const char* boundary : {"bnd", ""}) {
            MemoryParts inMemory;
            const auto start = std::chrono::steady_clock::now();
            PBN::Net::MultipartParser parser(inMemory);
            parser.setBoundary(boundary);
            parser.feed(body.data(), body.size());
            parser.finish();
            state.counters[*boundary ? "in_memory_ms" : "own_boundary_in_memory_ms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (inMemory.parts.size() != 2 * parts) {
                state.SkipWithError("the parser did not split the body");
                return;
            }
        }
        state.counters["python_ms"] = std::strtod(output.c_str(), nullptr);
        state.counters["one_write_ms"] = streamMs[0];
        state.counters["16k_writes_ms"] = streamMs[1];
        state.counters["ratio_one_write"] = streamMs[0] / state.counters["python_ms"];
        state.counters["ratio_16k_writes"] = streamMs[1] / state.counters["python_ms"];
    }
}

} // namespace

BENCHMARK(BM_MultipartAgainstPythonEmail)
    ->Args({100000, 100})
    ->Args({1000, 1 << 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_FileAgainstCurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MemoryAgainstCurlCommandLineToDevNull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_FtpDownloadAgainstCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FtpUploadAgainstCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FirstMemoryDownloadAgainstCurlInFreshProcesses)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_FreshMemoryTouch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kOneDownload) == 0)
        return oneDownload(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
