#include "pemblon/net/HTTPMultipartFormStream.h"

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/debug.h>

#include "pemblon/net/HTTPHandle.h"
#include "pemblon/net/MultipartParser.h"
#include "pemblon/tests/net/LoopbackServers.h"
#include "pemblon/tests/net/NetTestSupport.h"

using NetTest::narrow;
using PBN::Net::HTTPMultipartFormStream;
using PBN::Strings::ostring;

namespace fs = std::filesystem;

namespace {

class Splitter : public HTTPMultipartFormStream {
public:
    using HTTPMultipartFormStream::escapeFileName;
    using HTTPMultipartFormStream::HTTPMultipartFormStream;
};

ostring text(const std::string& s) {
    return ostring(s.c_str());
}

// Every part as "id|type|body|head", in order.
std::string snapshot(const HTTPMultipartFormStream& stream) {
    std::string result;
    for (unsigned i = 0; i < stream.getPartsCount(); ++i) {
        const std::string body = narrow(stream.getPartPath(i));
        const std::string head = body.substr(0, body.size() - 5) + ".head";
        result += narrow(stream.getPartContentId(i)) + "|" + narrow(stream.getPartContentType(i)) + "|" +
                  NetTest::readFile(body) + "|" + NetTest::readFile(head) + "\n";
    }
    return result;
}

// Writes body in pieces whose sizes come from next(); returns the snapshot.
template <typename Next> std::string split(const std::string& body, Next next) {
    NetTest::TempDir dir;
    Splitter stream(text(dir.file("parts")));
    for (size_t at = 0; at < body.size();) {
        const size_t n = std::min(body.size() - at, next());
        stream.Write(body.data() + at, n);
        EXPECT_EQ(stream.LastWrite(), n);
        at += n;
    }
    return snapshot(stream);
}

const std::string kOne = "--b\r\nContent-ID: <p1>\r\nContent-Type: text/xml\r\n\r\nHELLO\r\n--b--\r\n";

// Preamble with a false start, a part whose body holds delimiter look-alikes, a refused part,
// transport padding after a delimiter, a part without headers and an epilogue.
const std::string kMany =
    "pre--amble\r\n-x\r\n--sep\r\n"
    "Content-Type: application/octet-stream\r\nContent-ID: <a/1@x>\r\n\r\n"
    "one\r\n-\r\n--se\r\n--sepX" +
    std::string("\0\r\n", 3) +
    "end\r\n--sep\r\n"
    "content-id: <lower>\r\nContent-Type: text/plain\r\n\r\nrefused body\r\n--sep\r\n"
    "Content-ID: bare\r\nContent-ID:  <second>\t\r\nContent-Type:  text/plain \r\n\r\ntwo\r\n--sep  \r\n"
    "Content-ID: <lost>\r\nContent-Type: text/plain\r\n\r\nafter padding\r\n--sep\r\n"
    "\r\nno headers\r\n--sep\r\nContent-ID: <third>\r\nContent-Type: x/y\r\n\r\n\r\n--sep--\r\n"
    "--sep\r\nContent-ID: <epilogue>\r\nContent-Type: x/y\r\n\r\nnot a part\r\n";

} // namespace

TEST(MultipartFormStreamTest, FileNamesAreEscapedInOrder) {
    EXPECT_EQ(narrow(Splitter::escapeFileName(text("a_b.c"))), "a_5Fb_2Ec");
    EXPECT_EQ(narrow(Splitter::escapeFileName(text("x:y/z"))), "x_3Ay_2Fz");
    EXPECT_EQ(narrow(Splitter::escapeFileName(text("_2E"))), "_5F2E");
    EXPECT_EQ(narrow(Splitter::escapeFileName(text("\\*?\"<>|@ k"))), "_5C_2A_3F_22_3C_3E_7C_40 k");
    const HTTPMultipartFormStream plain(text("/tmp/parts"));
    const HTTPMultipartFormStream slash(text("/tmp/parts/"));
    EXPECT_EQ(narrow(plain.getPartPath(text("a/b"))), "/tmp/parts/a_2Fb.part");
    EXPECT_EQ(narrow(slash.getPartPath(text("a/b"))), "/tmp/parts/a_2Fb.part");
}

TEST(MultipartFormStreamTest, OneShotBodyGivesOnePartAndItsFiles) {
    NetTest::TempDir dir;
    const std::string parts = dir.file("new/parts");
    fs::create_directories(dir.file("new"));
    std::string bodyPath;
    {
        Splitter stream(text(parts));
        stream.Write(kOne.data(), kOne.size());
        ASSERT_EQ(stream.getPartsCount(), 1u);
        EXPECT_TRUE(stream.IsOk());
        EXPECT_FALSE(stream.IsSeekable());
        EXPECT_EQ(snapshot(stream), "p1|text/xml|HELLO|Content-ID: <p1>\r\nContent-Type: text/xml\r\n\n");
        bodyPath = narrow(stream.getPartPath(0u));
        EXPECT_EQ(bodyPath, parts + "/p1.part");
    }
    EXPECT_FALSE(fs::exists(bodyPath));
    EXPECT_FALSE(fs::exists(parts + "/p1.head"));
}

TEST(MultipartFormStreamTest, OnlyWellFormedHeadersMakeParts) {
    const std::string whole = split(kMany, [] { return kMany.size(); });
    // "--sepX" only begins like a delimiter and stays in the body; "--sep  " is a delimiter with
    // the blanks MIME allows before its line end.
    EXPECT_EQ(whole,
              "a/1@x|application/octet-stream|one\r\n-\r\n--se\r\n--sepX" + std::string("\0\r\n", 3) +
                  "end|Content-Type: "
                  "application/octet-stream\r\nContent-ID: <a/1@x>\r\n\n"
                  "second|text/plain|two|Content-ID: bare\r\nContent-ID:  <second>\t\r\nContent-Type:  "
                  "text/plain \r\n\n"
                  "lost|text/plain|after padding|Content-ID: <lost>\r\nContent-Type: text/plain\r\n\n"
                  "third|x/y||Content-ID: <third>\r\nContent-Type: x/y\r\n\n");
}

// Blanks after a delimiter (the opening one too) are transport padding, as Python's email package
// reads them; a part whose header lines end in bare LFs has no header block before the next
// delimiter, and is refused with its reason instead of taking the next part's body.
const std::string kPadded =
    "--bnd \t\r\nContent-ID: <a>\r\nContent-Type: text/plain\r\n\r\none\r\n--bnd  \r\n"
    "Content-ID: <b>\nContent-Type: text/plain\n\nbare LF body\r\n--bnd\t\r\n"
    "Content-ID: <c>\r\nContent-Type: text/plain\r\n\r\nthree\r\n--bnd \r\n"
    "no: id\r\n\r\nfour\r\n--bnd--  \r\n";

// Bodies beside the parts and refusals they give, the parts as Python's email reads them.
struct SplitRow {
    SplitRow(std::string b, std::string p, std::vector<std::string> r, std::string type = "")
        : body(std::move(b)), parts(std::move(p)), refusals(std::move(r)), contentType(std::move(type)) {}
    std::string body;
    std::string parts;
    std::vector<std::string> refusals;
    std::string contentType; // none: the body's own boundary
};

const std::string kH1 = "Content-ID: <p1>\r\nContent-Type: text/plain\r\n";
const std::string kH2 = "Content-ID: <p2>\r\nContent-Type: text/plain\r\n";
const std::string kLongId(300, 'x');
const std::string kTwoParts = "--x\r\n" + kH1 + "\r\none\r\n--x\r\n" + kH2 + "\r\ntwo\r\n--x--\r\n";
const std::string kOneAndTwo = "p1|text/plain|one|" + kH1 + "\np2|text/plain|two|" + kH2 + "\n";
// A part holding a body of its own whose boundary is the outer one and "-".
const std::string kNested = "--bnd\r\n" + kH1 +
                            "\r\n--bnd-\r\nContent-Type: text/plain\r\n\r\ninner\r\n--bnd---\r\n" +
                            "\r\n--bnd\r\n" + kH2 + "\r\ntwo\r\n--bnd--\r\n";

const std::string kInner = "--in\r\nContent-ID: <inner>\r\nContent-Type: text/plain\r\n\r\ninner\r\n--in--";
const std::string kNoBoundaryReason =
    "the Content-Type names no boundary, and no line of the body that begins "
    "with \"--\" is followed by a header block and closed later";
const std::string kNoBoundary = "part 1 of the body: " + kNoBoundaryReason;

const std::vector<SplitRow> kRows = {
    {kPadded,
     "a|text/plain|one|Content-ID: <a>\r\nContent-Type: text/plain\r\n\n"
     "c|text/plain|three|Content-ID: <c>\r\nContent-Type: text/plain\r\n\n",
     {"part 2 of the body: the part's header block does not end, with an empty line ended by CR LF, before "
      "the next delimiter",
      "part 4 of the body: its header names no Content-ID in angle brackets or no Content-Type"}},
    // A part may end with its header block, without a body.
    {"--bnd\r\n" + kH1 + "\r\n--bnd\r\n" + kH2 + "\r\ntwo\r\n--bnd--",
     "p1|text/plain||" + kH1 + "\np2|text/plain|two|" + kH2 + "\n",
     {}},
    {"--bnd\r\n" + kH1 + "\r\n\r\n--bnd--", "p1|text/plain||" + kH1 + "\n", {}},
    // Lines ended by LF alone throughout.
    {"--bnd\nContent-ID: <p1>\nContent-Type: text/plain\n\none\n--bnd\nContent-ID: <p2>\n"
     "Content-Type: text/plain\n\ntwo\n--bnd--\n",
     "p1|text/plain|one|Content-ID: <p1>\nContent-Type: text/plain\n\n"
     "p2|text/plain|two|Content-ID: <p2>\nContent-Type: text/plain\n\n",
     {}},
    // A line that only begins like a delimiter is body text, also the body's first.
    {"--bnd\r\n" + kH1 + "\r\none\r\n--bnd  x\r\nmore\r\n--bnd--",
     "p1|text/plain|one\r\n--bnd  x\r\nmore|" + kH1 + "\n",
     {}},
    {"--bnd\r\n" + kH1 + "\r\n--bndx\r\n--bnd--", "p1|text/plain|--bndx|" + kH1 + "\n", {}},
    // The body ends inside a header block.
    {"--bnd\r\n" + kH1 + "\r\none\r\n--bnd\r\nContent-ID: <p2>\r\nContent-Ty",
     "p1|text/plain|one|" + kH1 + "\n",
     {"part 2 of the body: the body ends inside the part's header block"},
     "multipart/related; boundary=bnd"},
    {"no boundary\r\nat all\r\n", "", {kNoBoundary}},
    // Preamble lines that begin with "--" are no boundary without a header block after them and a
    // close delimiter of their own; with the boundary given, only it counts.
    {"-- This is a multi-part message in MIME format --\r\n" + kTwoParts, kOneAndTwo, {}},
    {"-- pre --\r\n\r\n--z\r\nX: 1\r\n\r\n" + kTwoParts, kOneAndTwo, {}},
    {"--pre\r\n" + kH1 + "\r\nnot a part\r\n--pre--\r\n" + kTwoParts,
     "p1|text/plain|not a part|" + kH1 + "\n",
     {}},
    {"--pre\r\n" + kH1 + "\r\nnot a part\r\n--pre--\r\n" + kTwoParts,
     kOneAndTwo,
     {},
     "multipart/related; BOUNDARY=x"},
    // A line after a preamble line taken for a boundary and let go is judged from its own start:
    // the opening line is not lost, nor taken from a body inside a part.
    {"-- This is a multi-part message in MIME format --\r\nX-Note: sent by hand\r\n\r\n" + kTwoParts,
     kOneAndTwo,
     {}},
    {"-- pre --\r\n\r\n--z\r\nX-Long-Header: 0123456789012345678901234567890\r\n\r\n" + kTwoParts,
     kOneAndTwo,
     {}},
    {"--pre\r\nX-Note: the first part holds a body of its own\r\n\r\n--x\r\n" + kH1 + "\r\nsee below\r\n" +
         kInner + "\r\n--x\r\n" + kH2 + "\r\ntwo\r\n--x--\r\n",
     "p1|text/plain|see below\r\n" + kInner + "|" + kH1 + "\np2|text/plain|two|" + kH2 + "\n",
     {}},
    // A line "--X" that no header block follows is no boundary, though the body closes it.
    {"--pre\r\nplain preamble line\r\n--pre--\r\n" + kTwoParts, kOneAndTwo, {}},
    {"--x\r\n" + kH1 + "\r\none\r\n", "", {kNoBoundary}},
    // "--bnd--" and more is no close delimiter; a part without header lines has MIME's default.
    {kNested,
     "p1|text/plain|--bnd-\r\nContent-Type: text/plain\r\n\r\ninner\r\n--bnd---\r\n|" + kH1 +
         "\np2|text/plain|two|" + kH2 + "\n",
     {}},
    {"--x\r\n" + kH1 + "\r\none\r\n--x--y\r\n--x\r\n\r\nno header\r\n--x\r\n" + kH2 + "\r\ntwo\r\n--x--",
     "p1|text/plain|one\r\n--x--y|" + kH1 + "\np2|text/plain|two|" + kH2 + "\n",
     {"part 2 of the body: its header names no Content-ID in angle brackets or no Content-Type"},
     "multipart/related; boundary=\"x\""},
    // A Content-ID too long for a file name keeps a shortened one, the part after it its own.
    {"--bnd\r\nContent-ID: <" + kLongId + ">\r\nContent-Type: text/plain\r\n\r\nlong\r\n--bnd\r\n" + kH2 +
         "\r\ntwo\r\n--bnd--",
     kLongId + "|text/plain|long|Content-ID: <" + kLongId + ">\r\nContent-Type: text/plain\r\n\n" +
         "p2|text/plain|two|" + kH2 + "\n",
     {}},
};

TEST(MultipartFormStreamTest, PaddedDelimitersAndHeaderBlocksThatDoNotEnd) {
    NetTest::TempDir dir;
    for (size_t i = 0; i < kRows.size(); ++i) {
        Splitter stream(text(dir.file("parts" + std::to_string(i))));
        if (!kRows[i].contentType.empty())
            stream.setContentType(text(kRows[i].contentType));
        stream.Write(kRows[i].body.data(), kRows[i].body.size());
        EXPECT_TRUE(stream.Close()) << i;
        EXPECT_TRUE(stream.IsOk()) << i;
        EXPECT_EQ(snapshot(stream), kRows[i].parts) << i;
        std::vector<std::string> refusals;
        for (unsigned r = 0; r < stream.getRefusedCount(); ++r)
            refusals.push_back(narrow(stream.getRefusal(r)));
        EXPECT_EQ(refusals, kRows[i].refusals) << i;
        for (unsigned p = 0; p < stream.getPartsCount(); ++p)
            EXPECT_LE(fs::path(narrow(stream.getPartPath(p))).filename().string().size(), 255u) << i;
    }

    // A header block that never ends is refused once it passes its bound, and what follows up to
    // the next delimiter is skipped.
    const std::string endless = "--b\r\nContent-ID: <x>\nContent-Type: t/t\n" +
                                std::string(PBN::Net::MultipartParser::kMaxHeaderBlock, 'h') +
                                "\r\n--b\r\nContent-ID: <y>\r\nContent-Type: t/t\r\n\r\nY\r\n--b--";
    Splitter bounded(text(dir.file("bounded")));
    bounded.setContentType(text("multipart/related; boundary=b"));
    for (size_t at = 0; at < endless.size(); at += 1000)
        bounded.Write(endless.data() + at, std::min<size_t>(1000, endless.size() - at));
    ASSERT_EQ(bounded.getPartsCount(), 1u);
    EXPECT_EQ(narrow(bounded.getPartContentId(0)), "y");
    EXPECT_EQ(NetTest::readFile(narrow(bounded.getPartPath(0u))), "Y");
    ASSERT_EQ(bounded.getRefusedCount(), 1u);
    EXPECT_EQ(narrow(bounded.getRefusal(0)), "part 1 of the body: the part's header block is too long");
}

TEST(MultipartFormStreamTest, AnyChunkingGivesTheSameParts) {
    for (const std::string& body :
         {kOne, kMany, kPadded, kRows[1].body, kRows[3].body, kRows[4].body, kRows[8].body, kRows[9].body,
          kRows[10].body, kRows[12].body, kRows[13].body, kRows[14].body, kRows[15].body, kRows[17].body}) {
        const std::string whole = split(body, [&] { return body.size(); });
        EXPECT_EQ(split(body, [] { return size_t(1); }), whole);
        for (size_t first = 1; first < body.size(); ++first) {
            bool firstPiece = true;
            EXPECT_EQ(split(body,
                            [&] {
                                const size_t n = firstPiece ? first : body.size();
                                firstPiece = false;
                                return n;
                            }),
                      whole)
                << first;
        }
        std::mt19937 random(7);
        for (int round = 0; round < 50; ++round)
            EXPECT_EQ(split(body, [&] { return size_t(1 + random() % 9); }), whole) << round;
    }
}

TEST(MultipartFormStreamTest, UnfinishedPartIsClosedAndRemoved) {
    NetTest::TempDir dir;
    std::string bodyPath;
    {
        Splitter stream(text(dir.path()));
        stream.setContentType(text("multipart/related; boundary=b"));
        const std::string cut = kOne.substr(0, kOne.size() - 9);
        stream.Write(cut.data(), cut.size());
        ASSERT_EQ(stream.getPartsCount(), 1u);
        bodyPath = narrow(stream.getPartPath(0u));
        EXPECT_TRUE(fs::exists(bodyPath));
        stream.Sync();
    }
    EXPECT_FALSE(fs::exists(bodyPath));
}

TEST(MultipartFormStreamTest, SplitsAChunkedDownload) {
    auto server = NetTest::startScriptedHttp();
    PBN::Net::HTTPHandle handle(text(server->url()));
    std::string expected;
    for (int piece : {1, 7, 4096}) {
        NetTest::TempDir dir;
        Splitter stream(text(dir.path()));
        ASSERT_TRUE(handle.doGET(stream, text("/multipart/" + std::to_string(piece))));
        ASSERT_EQ(stream.getPartsCount(), 2u) << piece;
        EXPECT_EQ(narrow(stream.getPartContentId(1)), "att/1");
        EXPECT_EQ(fs::file_size(narrow(stream.getPartPath(1))), 1024u);
        EXPECT_EQ(NetTest::readFile(narrow(stream.getPartPath(text("root@x")))), "<a>root</a>");
        const std::string now = snapshot(stream);
        if (expected.empty())
            expected = now;
        EXPECT_EQ(now, expected) << piece;
    }
    // The boundary the reply's Content-Type names, not a preamble line that only looks like one.
    NetTest::TempDir dir;
    Splitter stream(text(dir.path()));
    ASSERT_TRUE(handle.doGET(stream, text("/multipart-preamble")));
    ASSERT_EQ(stream.getPartsCount(), 2u);
    EXPECT_EQ(NetTest::readFile(narrow(stream.getPartPath(text("one")))), "one");
    EXPECT_EQ(NetTest::readFile(narrow(stream.getPartPath(text("two")))), "two");
}

namespace {

// Counts wx assertions instead of showing them.
int g_asserts = 0;
void countAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++g_asserts;
}

} // namespace

TEST(MultipartFormStreamTest, APartWhoseFileCannotBeMadeIsNoPartAndFailsTheStream) {
    NetTest::TempDir dir;
    const wxAssertHandler_t previous = wxSetAssertHandler(countAssert);
    g_asserts = 0;
    // The folder would be inside a file.
    NetTest::writeFile(dir.file("file"), "x");
    {
        Splitter stream(text(dir.file("file/parts")));
        stream.Write(kOne.data(), kOne.size());
        EXPECT_EQ(stream.getPartsCount(), 0u);
        EXPECT_FALSE(stream.IsOk());
        EXPECT_EQ(stream.LastWrite(), 0u);
    }
    EXPECT_EQ(g_asserts, 0);

    // A Content-ID too long for a file name is no reason to fail.
    auto server = NetTest::startScriptedHttp();
    PBN::Net::HTTPHandle handle(text(server->url()));
    Splitter downloaded(text(dir.file("parts")));
    EXPECT_TRUE(handle.doGET(downloaded, text("/multipart-long-id")));
    EXPECT_EQ(downloaded.getPartsCount(), 1u);
    EXPECT_EQ(g_asserts, 0);
    wxSetAssertHandler(previous);
}

TEST(MultipartFormStreamTest, PartsWithTheSameContentIdKeepFilesOfTheirOwn) {
    NetTest::TempDir dir;
    const std::string body = "--b\r\nContent-ID: <p>\r\nContent-Type: text/plain\r\n\r\nfirst\r\n"
                             "--b\r\nContent-ID: <p>\r\nContent-Type: text/plain\r\n\r\nsecond\r\n"
                             "--b\r\nContent-ID: <p_2>\r\nContent-Type: text/plain\r\n\r\nthird\r\n--b--\r\n";
    std::vector<std::string> paths;
    {
        Splitter stream(text(dir.path()));
        stream.Write(body.data(), body.size());
        ASSERT_EQ(stream.getPartsCount(), 3u);
        EXPECT_TRUE(stream.IsOk());
        for (unsigned i = 0; i < 3; ++i)
            paths.push_back(narrow(stream.getPartPath(i)));
        EXPECT_EQ(paths[0], dir.file("p.part"));
        EXPECT_EQ(paths[1], dir.file("p_2.part"));
        EXPECT_EQ(paths[2], dir.file("p_5F2.part"));
        EXPECT_EQ(NetTest::readFile(paths[0]), "first");
        EXPECT_EQ(NetTest::readFile(paths[1]), "second");
        EXPECT_EQ(NetTest::readFile(paths[2]), "third");
        EXPECT_EQ(narrow(stream.getPartPath(text("p"))), paths[0]);
        EXPECT_NE(NetTest::readFile(dir.file("p_2.head")).find("Content-ID: <p>"), std::string::npos);
    }
    for (const std::string& path : paths)
        EXPECT_FALSE(fs::exists(path));
}

namespace {

// A parser's parts as "Content-Type|Content-ID|body" lines, the way the comparison below has
// Python's email print them.
class CollectedParts : public PBN::Net::MultipartParser::Sink {
public:
    std::string parts;
    bool acceptHeader(const char* block, size_t length) override {
        const std::string header(block, length);
        parts += field(header, "Content-Type") + "|" + field(header, "Content-ID") + "|";
        return true;
    }
    void partData(const char* data, size_t length) override { parts.append(data, length); }
    void endPart() override { parts += "\n"; }
    void refusePart(const char* reason) override { refusals.push_back(reason); }
    std::vector<std::string> refusals;

private:
    static std::string field(const std::string& header, const std::string& name) {
        const size_t at = ("\n" + header).find("\n" + name + ": ");
        return at == std::string::npos
                   ? ""
                   : header.substr(at + name.size() + 2,
                                   header.find_first_of("\r\n", at) - (at + name.size() + 2));
    }
};

constexpr const char* kPythonSplit = R"(import sys, email
data = open(sys.argv[1], 'rb').read()
out = open(sys.argv[2], 'wb')
at = 0
while at < len(data):
    n = int(data[at:at + 10]); at += 10
    message = email.message_from_bytes(data[at:at + n]); at += n
    parts = message.get_payload()
    for part in parts if isinstance(parts, list) else []:
        # MIME's default header for a part without header lines, as the parser gives it.
        default = '' if part.keys() else 'text/plain; charset=us-ascii'
        head = part.get('Content-Type', default) + '|' + part.get('Content-ID', '') + '|'
        out.write(head.encode('ascii', 'surrogateescape') + part.get_payload(decode=True) + b'\n')
    out.write(b'\0')
)";

// One random RFC 2046 body and the Content-Type naming its boundary: preambles with lines that
// begin with "--", parts without header lines, lines that begin like a delimiter (the boundary
// with more after it, "--" after it among them), transport padding, a missing close delimiter.
struct RandomBody {
    std::string body;
    std::string contentType;
    std::string boundary;
    size_t opening = 0; // where the opening delimiter line begins
    bool closed = false;
};

RandomBody randomBody(std::mt19937& random) {
    RandomBody made;
    std::string& contentType = made.contentType;
    std::string& boundary = made.boundary;
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    static const std::string kChars = "abcXYZ0189'()+_,-./:=? ";
    for (size_t n = 1 + pick(12); boundary.size() < n;)
        boundary += kChars[pick(kChars.size())];
    while (boundary.back() == ' ')
        boundary.back() = 'q';
    const bool token = boundary.find_first_of("'()+,/:=? ") == std::string::npos;
    const std::string name = pick(2) ? "boundary" : "BOUNDARY";
    contentType = "multipart/related; " + name + (pick(2) ? "=" : " = ") +
                  (token && pick(2) ? boundary : "\"" + boundary + "\"");
    const std::string eol = pick(5) ? "\r\n" : "\n";
    const std::string dashes = "--" + boundary;
    const std::vector<std::string> lookAlikes = {dashes + "x",
                                                 dashes + "-",
                                                 dashes + "--x",
                                                 dashes + "---",
                                                 dashes + " x",
                                                 dashes + "-- x",
                                                 "--" + boundary.substr(0, boundary.size() - 1),
                                                 "-" + dashes,
                                                 "text " + dashes,
                                                 "",
                                                 "plain line"};
    const std::vector<std::string> preambles = {"-- This is a multi-part message in MIME format --",
                                                "--other", "Content-ID: <not a part>", "just text"};
    std::string& body = made.body;
    for (size_t n = pick(4); n > 0; --n)
        body += (pick(2) ? preambles[pick(preambles.size())] : lookAlikes[pick(lookAlikes.size())]) + eol;
    made.opening = body.size();
    const size_t parts = 1 + pick(4);
    const bool closed = made.closed = pick(8) != 0;
    for (size_t part = 0; part < parts; ++part) {
        body += dashes + (pick(4) ? "" : pick(2) ? " " : " \t") + eol;
        if (pick(6) != 0) {
            body += "Content-ID: <p" + std::to_string(part) + ">" + eol;
            if (pick(4))
                body += "Content-Type: text/plain" + eol;
        }
        body += eol;
        for (size_t n = pick(4), line = 0; line < n; ++line)
            body += (line == 0 ? "" : eol) + lookAlikes[pick(lookAlikes.size())];
        if (closed || part + 1 < parts)
            body += eol;
    }
    if (closed) {
        body += dashes + "--" + (pick(3) ? "" : " ");
        if (pick(3))
            body += eol + (pick(2) ? "epilogue" + eol + dashes + eol : "");
    }
    return made;
}

// The boundary a reader without the Content-Type takes, written out plainly: the first line "--X"
// (blanks after it not counted) that header lines up to an empty line follow and whose close
// "--X--" a later line holds; and where that line begins. "" when there is none.
std::pair<std::string, size_t> firstBoundaryLine(const std::string& body) {
    const auto lineEnd = [&](size_t at) { return std::min(body.find('\n', at), body.size()); };
    const auto textEnd = [&](size_t at, size_t end) {
        if (end > at && end < body.size() && body[end - 1] == '\r')
            --end;
        while (end > at && (body[end - 1] == ' ' || body[end - 1] == '\t'))
            --end;
        return end;
    };
    const auto headerLine = [&](size_t line, size_t end, bool first) {
        size_t name = line;
        while (name < end && body[name] > ' ' && body[name] < 127 && body[name] != ':')
            ++name;
        return (name < end && body[name] == ':') || (!first && (body[line] == ' ' || body[line] == '\t'));
    };
    for (size_t at = 0; at < body.size(); at = lineEnd(at) + 1) {
        const size_t end = lineEnd(at);
        if (end == body.size() || body.compare(at, 2, "--") != 0 || textEnd(at, end) <= at + 2)
            continue;
        const std::string eol = body[end - 1] == '\r' ? "\r\n" : "\n";
        const std::string x = body.substr(at + 2, textEnd(at, end) - at - 2);
        bool block = false;
        size_t line = end + 1;
        for (; line < body.size() && lineEnd(line) < body.size(); line = lineEnd(line) + 1) {
            if (body.compare(line, eol.size(), eol) == 0) {
                block = true;
                break;
            }
            if (!headerLine(line, lineEnd(line), line == end + 1))
                break;
        }
        for (line = end + 1; block && line < body.size(); line = lineEnd(line) + 1)
            if (body.compare(line - eol.size(), eol.size() + x.size() + 4, eol + "--" + x + "--") == 0 &&
                textEnd(line, lineEnd(line)) == line + x.size() + 4)
                return {x, at};
    }
    return {"", 0};
}

} // namespace

// Random bodies split as Python's email splits them when the Content-Type names the boundary, in
// writes of any size. Without it the parser takes the first line that may open the body, and
// splits as Python's email with the boundary named, or as when the boundary it took is named
// (one of the body's own), or refuses the body when no line may open it.
TEST(MultipartFormStreamTest, RandomBodiesSplitAsPythonsEmailSplitsThem) {
    constexpr int kBodies = 5000;
    NetTest::TempDir dir;
    std::mt19937 random(73);
    std::string messages;
    std::vector<RandomBody> bodies;
    std::vector<CollectedParts> named, unnamed, renamed;
    std::vector<std::string> found, expected;
    std::vector<bool> asNamed;
    const auto splitBody = [&](const std::string& body, const std::string& boundary, int i,
                               std::string* own) {
        CollectedParts parts;
        PBN::Net::MultipartParser parser(parts, 16);
        parser.setBoundary(boundary);
        for (size_t at = 0; at < body.size();) {
            const size_t n = std::min(body.size() - at, i % 2 ? body.size() : 1 + random() % 13);
            parser.feed(body.data() + at, n);
            at += n;
        }
        parser.finish();
        if (own)
            *own = parser.boundary();
        return parts;
    };
    for (int i = 0; i < kBodies; ++i) {
        bodies.push_back(randomBody(random));
        const RandomBody& made = bodies.back();
        const std::string message = "Content-Type: " + made.contentType + "\r\n\r\n" + made.body;
        char length[11];
        std::snprintf(length, sizeof length, "%010zu", message.size());
        messages += length + message;
        named.push_back(
            splitBody(made.body, PBN::Net::MultipartParser::boundaryParameter(made.contentType), i, nullptr));
        found.emplace_back();
        unnamed.push_back(splitBody(made.body, "", i, &found.back()));
        const auto [own, line] = firstBoundaryLine(made.body);
        // Another boundary of the body's own splits as when it is named, from its line on.
        asNamed.push_back(!own.empty() && own == made.boundary && line == made.opening);
        renamed.push_back(own.empty() || asNamed.back() ? CollectedParts()
                                                        : splitBody(made.body.substr(line), own, i, nullptr));
        expected.push_back(own);
    }
    NetTest::writeFile(dir.file("bodies"), messages);
    NetTest::writeFile(dir.file("split.py"), kPythonSplit);
    ASSERT_EQ(std::system(("/usr/bin/python3 " + dir.file("split.py") + " " + dir.file("bodies") + " " +
                           dir.file("parts"))
                              .c_str()),
              0);
    const std::string python = NetTest::readFile(dir.file("parts"));
    int agreed = 0;
    int agreedUnnamed = 0;
    int shown = 0;
    size_t at = 0;
    for (int i = 0; i < kBodies; ++i) {
        const size_t end = python.find('\0', at);
        ASSERT_NE(end, std::string::npos);
        const std::string theirs = python.substr(at, end - at);
        at = end + 1;
        if (theirs == named[i].parts)
            ++agreed;
        else if (shown++ < 5)
            ADD_FAILURE() << bodies[i].contentType << "\n"
                          << bodies[i].body << "\n--- Python:\n"
                          << theirs << "\n--- parser:\n"
                          << named[i].parts;
        const CollectedParts& own = unnamed[i];
        // Counted as alike: the same parts as Python's, as with the boundary it took named, or
        // refused as a body no line may open.
        const bool alike =
            found[i] == expected[i] &&
            (found[i].empty() ? own.parts.empty() && own.refusals == std::vector{kNoBoundaryReason}
             : asNamed[i]     ? own.parts == theirs && own.refusals.empty()
                              : own.parts == renamed[i].parts && own.refusals == renamed[i].refusals);
        if (alike)
            ++agreedUnnamed;
        else if (shown++ < 5)
            ADD_FAILURE() << "without the boundary, found \"" << found[i] << "\": " << bodies[i].contentType
                          << "\n"
                          << bodies[i].body << "\n--- Python:\n"
                          << theirs << "\n--- parser:\n"
                          << own.parts;
    }
    EXPECT_EQ(agreed, kBodies);
    EXPECT_EQ(agreedUnnamed, kBodies);
}
