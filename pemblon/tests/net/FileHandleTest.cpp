/*
 * Checks how FileHandle turns local paths into URLs and how it reads a file: or http: source into
 * its response body or into a file. pathToURL is tested as a static function for DOS and native
 * formats with no file involved; the reading tests build their own handles over files in temporary
 * folders or over a scripted loopback HTTP server.
 */
#include "pemblon/net/FileHandle.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "pemblon/core/Exception.h"
#include "pemblon/tests/net/LoopbackServers.h"
#include "pemblon/tests/net/NetTestSupport.h"

using NetTest::narrow;
using PBN::Net::FileHandle;
using PBN::Strings::ostring;

namespace {

// Calls the static pathToURL and narrows its result for comparison; the format defaults to the
// platform's own.
std::string url(const std::string& path, wxPathFormat format = wxPATH_NATIVE) {
    return narrow(FileHandle::pathToURL(ostring(path.c_str()), format));
}

} // namespace

TEST(FileHandleTest, WindowsPathsBecomeUrlsWithTheirVolume) {
    EXPECT_EQ(url("C:\\data\\in\\x.txt", wxPATH_DOS), "file://C:/data/in/x.txt");
    EXPECT_EQ(url("\\\\server\\share\\a.txt", wxPATH_DOS), "file:////server/share/a.txt");
    // A relative DOS path is not made absolute, unlike the relative native path below.
    EXPECT_EQ(url("d\\f", wxPATH_DOS), "file://d/f");
    EXPECT_EQ(url("C:\\data\\", wxPATH_DOS), "file://C:/data/");
}

TEST(FileHandleTest, PosixPathsKeepTheirRootAndEscapeWhatLibcurlMisreads) {
    EXPECT_EQ(url("/tmp/ct/ab.txt"), "file:///tmp/ct/ab.txt");
    EXPECT_EQ(url("/tmp/ct/"), "file:///tmp/ct/");
    // Space, #, ? and % are all percent-encoded, % too, so the name cannot be read as holding an
    // escape.
    EXPECT_EQ(url("/tmp/a b#c?d%e.txt"), "file:///tmp/a%20b%23c%3Fd%25e.txt");
    // A relative native path is resolved against the current folder.
    EXPECT_EQ(url("rel/x.txt"), "file://" + std::filesystem::current_path().string() + "/rel/x.txt");
    // Text that is already a URL comes back unchanged.
    EXPECT_EQ(url("file:///tmp/x.txt"), "file:///tmp/x.txt");
    EXPECT_EQ(url("http://127.0.0.1/x.txt"), "http://127.0.0.1/x.txt");
}

TEST(FileHandleTest, AnInvalidPathThrows) {
    try {
        FileHandle handle;
        FAIL() << "no exception";
    } catch (const PBN::Exception& e) {
        // A default handle has an empty path, which the constructor rejects with a SEVERE
        // exception.
        EXPECT_EQ(narrow(e.getMessage()), "The path \"\" is not valid.");
        EXPECT_EQ(e.getSeverity(), PBN::Exception::SEVERE);
    }
}

TEST(FileHandleTest, GetReadsIntoTheBodyOrAFile) {
    NetTest::TempDir dir;
    const std::string bytes = NetTest::patternBytes(70000);
    // Names that need escaping or hold non-ASCII bytes must still be found after the trip through
    // UTF-8 and pathToURL.
    for (const std::string name : {"plain.bin", "a b#c?d%e.bin", "caf\xc3\xa9.bin"}) {
        NetTest::writeFile(dir.file(name), bytes);
        FileHandle handle(ostring(wxString::FromUTF8(dir.file(name))));
        ASSERT_TRUE(handle.get(ostring(dir.file("copy").c_str()))) << name << " " << handle.getCURLError();
        EXPECT_EQ(NetTest::readFile(dir.file("copy")), bytes) << name;
        // Reading a file gives no reply code, so -1 is expected.
        EXPECT_EQ(handle.getResponseCode(), -1);
    }
    NetTest::writeFile(dir.file("text.txt"), "hello\n");
    FileHandle handle(ostring(dir.file("text.txt").c_str()));
    // An empty target sends the bytes into the response body.
    ASSERT_TRUE(handle.get(ostring("")));
    EXPECT_EQ(narrow(handle.getResponseBody()), "hello\n");
}

TEST(FileHandleTest, MissingSourceFailsAndUncreatableTargetThrowsUntold) {
    NetTest::TempDir dir;
    FileHandle missing(ostring(dir.file("none.txt").c_str()));
    EXPECT_FALSE(missing.get(ostring("")));
    EXPECT_EQ(static_cast<int>(missing.getCURLError()), 37);
    // The file it was to go to stays as it was.
    NetTest::writeFile(dir.file("kept.txt"), "old content");
    // Failing to read the source leaves the target file's old content in place.
    EXPECT_FALSE(missing.get(ostring(dir.file("kept.txt").c_str())));
    EXPECT_EQ(NetTest::readFile(dir.file("kept.txt")), "old content");

    NetTest::writeFile(dir.file("in.txt"), "x");
    FileHandle handle(ostring(dir.file("in.txt").c_str()));
    NetTest::RecordingListener listener;
    handle.addListener(&listener);
    const std::string target = dir.file("no/such/dir/out.txt");
    try {
        handle.get(ostring(target.c_str()));
        FAIL() << "no exception";
    } catch (const PBN::Exception& e) {
        EXPECT_EQ(narrow(e.getMessage()), "Impossible to open (or create) file \"" + target + "\".");
    }
    // The listener must get no call when opening the target throws.
    EXPECT_TRUE(listener.calls.empty());
}

TEST(FileHandleTest, HttpUrlsAreFetchedWithGet) {
    auto server = NetTest::startScriptedHttp();
    FileHandle handle(ostring((server->url() + "/echo").c_str()));
    ASSERT_TRUE(handle.get(ostring("")));
    EXPECT_EQ(narrow(handle.getResponseBody()).rfind("GET /echo HTTP/1.1\r\n", 0), 0u);
}
