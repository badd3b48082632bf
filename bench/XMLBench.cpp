// Loading a 10 MB settings-like document and visiting every element: through XMLDoc and XMLNode,
// and through the same libxml2 calls made directly. The handle layer should stay within 1.2x.
//
// Saving and parsing a 50 MB document beside xmllint, run as a child process on the same file
// (`xmllint --timing`, its own "Saving took" and "Parsing took", so process start is excluded).
// A save also replaces the file durably (synced, renamed), which xmllint does not; it should stay
// within 2x xmllint's save, and the parse within 1.3x xmllint's.
// Measured 2026-12-11 at load 13-36 (median of 3): save 717 ms against xmllint's 480 ms (1.5x),
// parse 1597 ms against 1354 ms (1.2x). Before, the save parsed its own output again to check
// that it would load: 5849 ms against 589 ms (9.9x).
// Measured 2026-12-13 at load 4-7 (three runs, median of 5 each), once the check before a save
// also read every text and attribute value: save 607-723 ms against xmllint's 405-480 ms
// (1.4-1.8x); beside them the check that read names only: 631-777 ms against 418-504 ms (1.5x).
// Re-run: bench/pemblon_xml_bench --benchmark_filter=Large --benchmark_repetitions=3
//
// Saving 20 and 50 MB whose every camera refers to two entities of the document type, beside
// xmllint's save of the same file; it should stay within 2x.
// Measured 2026-12-13 at load 10-13 (two runs of three): 20 MB in 269-299 ms against xmllint's
// 142-176 ms (1.5-2.1x), 50 MB in 606-685 ms against 370-413 ms (1.5-1.8x). Before, any
// reference in a document with a document type sent the whole output through a second parse:
// 1442-2186 ms against 320-532 ms, and 5362-15292 ms against 524-1591 ms (at load 20-23).
// Re-run: bench/pemblon_xml_bench --benchmark_filter=SaveEntities --benchmark_repetitions=3

#include "pemblon/xml/XMLDoc.h"
#include "pemblon/xml/XMLNode.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xinclude.h>
#include <unistd.h>

using PBN::Strings::ostring;
using PBN::XML::XMLDoc;
using PBN::XML::XMLNode;

namespace {

constexpr int options = XML_PARSE_RECOVER | XML_PARSE_DTDLOAD | XML_PARSE_PEDANTIC | XML_PARSE_XINCLUDE |
                        XML_PARSE_NOCDATA | XML_PARSE_NOXINCNODE | XML_PARSE_NOBLANKS;

// A settings-like document of about `bytes`; with `entities`, a document type declares the maker's
// name and every camera's name refers to it.
std::string writeDocument(const std::string& tag, const size_t& bytes, const bool& entities = false) {
    std::string p = "/tmp/pemblon_xml_bench_" + std::to_string(getpid()) + tag + ".xml";
    std::ofstream out(p, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (entities) {
        out << "<!DOCTYPE config [\n<!ENTITY co \"Zeko Cameras\">\n<!ENTITY sep \" - \">\n]>\n";
    }
    out << "<config version=\"1.0\">\n";
    size_t written = 0;
    for (int i = 0; written < bytes; ++i) {
        std::string group =
            "  <camera id=\"" + std::to_string(i) + "\" model=\"ZK-" + std::to_string(i % 97) +
            "\">\n    <exposure unit=\"us\">" + std::to_string(i * 7 % 10000) + "</exposure>\n    <gain>" +
            std::to_string(i % 24) + "</gain>\n    <name>" + (entities ? "&co;&sep;" : "") + "Caméra n° " +
            std::to_string(i) + "</name>\n    <roi x=\"0\" y=\"0\" w=\"1280\" h=\"1024\"/>\n  </camera>\n";
        out << group;
        written += group.size();
    }
    out << "</config>\n";
    return p;
}

const std::string& documentPath() {
    static const std::string path = writeDocument("", 10u * 1024 * 1024);
    return path;
}

const std::string& largePath() {
    static const std::string path = writeDocument("_50mb", 50u * 1024 * 1024);
    return path;
}

// The documents with entity references, 20 and 50 MB, made when first asked for.
std::string entityPaths[2];

const std::string& entitiesPath(const int& megabytes) {
    std::string& path = entityPaths[megabytes > 20 ? 1 : 0];
    if (path.empty()) {
        path = writeDocument("_entities" + std::to_string(megabytes), static_cast<size_t>(megabytes) << 20,
                             true);
    }
    return path;
}

std::string savedPath() {
    return "/tmp/pemblon_xml_bench_" + std::to_string(getpid()) + "_saved.xml";
}

// Runs xmllint on the large document and returns the milliseconds it reports for `phase`
// ("Parsing" or "Saving"), or a negative number when it did not run.
double xmllintMilliseconds(const std::string& arguments, const std::string& phase,
                           const std::string& file = largePath()) {
    const std::string command = "xmllint --timing " + arguments + " " + file + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    double ms = -1;
    char line[256];
    const std::string prefix = phase + " took ";
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text(line);
        if (text.compare(0, prefix.size(), prefix) == 0) {
            ms = std::strtod(text.c_str() + prefix.size(), nullptr);
        }
    }
    return pclose(pipe) == 0 ? ms : -1;
}

void runXmllint(benchmark::State& state, const std::string& arguments, const std::string& phase,
                const std::string& file = largePath()) {
    for (auto _ : state) {
        const double ms = xmllintMilliseconds(arguments, phase, file);
        if (ms < 0) {
            state.SkipWithError("xmllint did not run");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

size_t walkHandles(const XMLNode& node) {
    size_t count = 1;
    benchmark::DoNotOptimize(node.getName());
    for (XMLNode c = node.getFirstChild(); !c.isNull(); c = c.getSibling()) {
        count += walkHandles(c);
    }
    return count;
}

size_t walkRaw(const xmlNode* node) {
    size_t count = 1;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            benchmark::DoNotOptimize(c->name);
            count += walkRaw(c);
        }
    }
    return count;
}

void LoadAndWalkXMLNode(benchmark::State& state) {
    const ostring path(documentPath().c_str());
    size_t elements = 0;
    for (auto _ : state) {
        XMLDoc doc(path, false, false);
        elements = walkHandles(doc.getRoot());
        benchmark::DoNotOptimize(elements);
    }
    state.counters["elements"] = static_cast<double>(elements);
}

void LoadAndWalkRawLibxml2(benchmark::State& state) {
    const std::string path = documentPath();
    size_t elements = 0;
    for (auto _ : state) {
        xmlLineNumbersDefault(1);
        xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, options);
        xmlXIncludeProcessFlags(doc, options);
        elements = walkRaw(xmlDocGetRootElement(doc));
        benchmark::DoNotOptimize(elements);
        xmlFreeDoc(doc);
    }
    state.counters["elements"] = static_cast<double>(elements);
}

// Loads `path` once and saves it at every iteration.
void saveEach(benchmark::State& state, const std::string& path) {
    XMLDoc doc(ostring(path.c_str()), false, false);
    const ostring target(savedPath().c_str());
    for (auto _ : state) {
        if (!doc.save(target, true)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}

void SaveLarge(benchmark::State& state) {
    saveEach(state, largePath());
}

void SaveLargeXmllint(benchmark::State& state) {
    runXmllint(state, "--output " + savedPath(), "Saving");
}

// A document whose every camera refers to declared entities, 20 and 50 MB.
void SaveEntities(benchmark::State& state) {
    saveEach(state, entitiesPath(static_cast<int>(state.range(0))));
}

void SaveEntitiesXmllint(benchmark::State& state) {
    runXmllint(state, "--output " + savedPath(), "Saving", entitiesPath(static_cast<int>(state.range(0))));
}

// The parse alone, as xmllint times it: freeing the tree is not counted.
void ParseLarge(benchmark::State& state) {
    const ostring path(largePath().c_str());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        XMLDoc doc(path, true, false);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(doc.getRoot());
    }
}

void ParseLargeXmllint(benchmark::State& state) {
    runXmllint(state, "--noout", "Parsing");
}

BENCHMARK(LoadAndWalkXMLNode)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndWalkRawLibxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveLargeXmllint)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(SaveEntities)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveEntitiesXmllint)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ParseLarge)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ParseLargeXmllint)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    XMLDoc::initLib();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(documentPath().c_str());
    std::remove(largePath().c_str());
    for (const std::string& path : entityPaths) {
        if (!path.empty()) {
            std::remove(path.c_str());
        }
    }
    std::remove(savedPath().c_str());
    XMLDoc::releaseLib();
    return 0;
}
