/*
 * Exercises HTTPHandle against a scripted loopback HTTP server shared by the suite, a lighttpd
 * WebDAV server for byte-exact round trips and the local file system for what downloads leave
 * behind. The tests cover the request line of each method, bodies from memory, streams and forms,
 * how reply codes decide results, refusal of texts that would break a request or header line, and
 * the state of the target file after a failed download. Several tests need Linux: /proc, fork,
 * setuid and mounts. withoutRootsRights runs a call in a child that has dropped root's rights, so
 * folder permission bits bind, and passes the call's text back through a pipe.
 */
#include "pemblon/net/HTTPHandle.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "pemblon/tests/net/LoopbackServers.h"
#include "pemblon/tests/net/NetTestSupport.h"
#include "platform/common/tests/SameBytes.h"
#include "platform/common/tests/SmallFileSystem.h"

using NetTest::narrow;
using PBN::Net::HTTPHandle;
using PBN::Strings::ostring;
using zeko::test::sameBytes;

namespace fs = std::filesystem;

namespace {

// Wraps narrow text through its C string, so the text stops at the first NUL; the NUL tests build
// a std::wstring with an explicit length instead.
ostring text(const std::string& s) {
    return ostring(s.c_str());
}

// Reaches the protected parts; sets a short time-out on the easy handle like a caller would.
class TestHTTPHandle : public HTTPHandle {
public:
    using HTTPHandle::HTTPHandle;
    // Zero leaves curl's own time-out; setCurlHandleToDefaults sets a positive value on the easy
    // handle.
    long timeoutMs = 0;

    // Builds the custom header list from an empty slist through the protected appendCustomHeaders,
    // copies each line out and frees the list, so the test sees exactly the lines that would be
    // appended.
    std::vector<std::string> customLines() const {
        std::vector<std::string> lines;
        curl_slist* list = appendCustomHeaders(nullptr);
        for (curl_slist* item = list; item; item = item->next)
            lines.emplace_back(item->data);
        curl_slist_free_all(list);
        return lines;
    }
    // EachMethodSendsItsRequestLine expects this to be zero after doTRACE, so no custom header
    // line is left queued by a request.
    size_t pendingCustomHeaderLines() const { return m_customHeaders.GetCount(); }

protected:
    // The time-out is set after the base defaults so that they cannot undo it.
    void setCurlHandleToDefaults() override {
        HTTPHandle::setCurlHandleToDefaults();
        if (timeoutMs > 0)
            curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    }
};

// A source whose length nobody knows.
class UnsizedStream : public wxInputStream {
protected:
    // Reports the end of the stream at once with no data, so the stream's length cannot be known
    // and doPUT must refuse it with CURLE_READ_ERROR.
    size_t OnSysRead(void*, size_t) override {
        m_lasterror = wxSTREAM_EOF;
        return 0;
    }
};

class HTTPHandleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = NetTest::startScriptedHttp().release(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // A new handle per test, so timeoutMs, custom headers and forms do not carry over.
    void SetUp() override { handle = std::make_unique<TestHTTPHandle>(text(server->url())); }
    std::string body() const { return narrow(handle->getResponseBody()); }

    static NetTest::ScriptedHttp* server;
    std::unique_ptr<TestHTTPHandle> handle;
};
NetTest::ScriptedHttp* HTTPHandleTest::server = nullptr;

// Runs `call` as a user whom the permission bits bind: root writes any folder, so root runs it in
// a child that has dropped to "nobody" (the folders on the way to `path` made passable), anyone
// else here. Its text; nothing when root may not drop its rights here.
std::optional<std::string> withoutRootsRights(const std::string& path,
                                              const std::function<std::string()>& call) {
    // A user other than root is already bound by the permission bits, so the call runs here
    // directly.
    if (geteuid() != 0)
        return call();
    const passwd* user = getpwnam("nobody");
    // Without a "nobody" user no rights can be dropped; nullopt tells the caller to skip.
    if (!user)
        return std::nullopt;
    // Gives each folder above path, up to but not including the root, the others' execute bit,
    // keeping its other mode bits: for /tmp/x/locked/kept.bin it changes /tmp/x/locked, /tmp/x and
    // /tmp.
    for (fs::path folder = fs::path(path).parent_path(); folder != folder.root_path();
         folder = folder.parent_path()) {
        struct stat seen {};
        if (stat(folder.c_str(), &seen) == 0)
            chmod(folder.c_str(), (seen.st_mode & 07777) | S_IXOTH);
    }
    int channel[2];
    // O_CLOEXEC keeps the pipe ends from being inherited by any program started with exec.
    if (pipe2(channel, O_CLOEXEC) != 0)
        return std::nullopt;
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::string said =
            setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 ? "+" + call() : "-";
        // Writes until everything is sent, retrying on EINTR; any other error ends the loop and
        // the parent receives a short text.
        for (size_t at = 0; at < said.size();) {
            const ssize_t n = write(channel[1], said.data() + at, said.size() - at);
            if (n <= 0 && errno != EINTR)
                break;
            at += n > 0 ? static_cast<size_t>(n) : 0;
        }
        // _exit ends the child without running exit handlers or static destructors inherited from
        // the test process.
        _exit(0);
    }
    // The parent closes its write end so that read returns 0 once the child has exited.
    close(channel[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            said.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // "-" means the rights could not be dropped; an empty text means the child ended before
    // writing and is reported with its wait status, so the test fails showing it; otherwise the
    // leading "+" is cut.
    if (said == "-")
        return std::nullopt;
    return said.empty() ? "the child ended without a word, status " + std::to_string(status) : said.substr(1);
}

} // namespace

TEST_F(HTTPHandleTest, EachMethodSendsItsRequestLine) {
    // Each request goes to the echo endpoint, whose body begins with the request line as received;
    // HEAD gets no body, so its line is looked for in the server's request log.
    ASSERT_TRUE(handle->doOPTIONS(text("/echo/o")));
    EXPECT_EQ(body().rfind("OPTIONS /echo/o HTTP/1.1\r\n", 0), 0u);
    ASSERT_TRUE(handle->doHEAD(text("/echo/h")));
    EXPECT_EQ(body(), "");
    EXPECT_NE(narrow(handle->getResponseHeader()).find("HTTP/1.1 200"), std::string::npos);
    ASSERT_TRUE(handle->doDELETE(text("/echo/d")));
    EXPECT_EQ(body().rfind("DELETE /echo/d HTTP/1.1\r\n", 0), 0u);
    ASSERT_TRUE(handle->doTRACE(text("/echo/t")));
    EXPECT_EQ(body().rfind("TRACE /echo/t HTTP/1.1\r\n", 0), 0u);
    // The TRACE reply carries message/http, and the GET below must not, so nothing from the TRACE
    // reaches the next request.
    EXPECT_NE(body().find("\r\nContent-type: message/http\r\n"), std::string::npos);
    EXPECT_EQ(handle->pendingCustomHeaderLines(), 0u);
    wxMemoryOutputStream out;
    ASSERT_TRUE(handle->doGET(out, text("/echo/g")));
    // GetLength gives the bytes written and CopyTo copies them out of the memory stream.
    std::string got(static_cast<size_t>(out.GetLength()), '\0');
    out.CopyTo(got.data(), got.size());
    EXPECT_EQ(got.rfind("GET /echo/g HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(got.find("message/http"), std::string::npos);
    EXPECT_NE(server->requests().find("=== HEAD /echo/h\r\n"), std::string::npos);
}

TEST_F(HTTPHandleTest, BodiesFromMemoryStreamAndForm) {
    const std::string payload = NetTest::patternBytes(5000);
    ASSERT_TRUE(handle->doPOST(payload.data(), static_cast<unsigned>(payload.size()), text("/echo")));
    // 5000 bytes sent from memory must be announced as Content-Length: 5000.
    EXPECT_NE(body().find("Content-Length: 5000\r\n"), std::string::npos);
    EXPECT_EQ(body().rfind("POST /echo HTTP/1.1\r\n", 0), 0u);

    wxMemoryInputStream in("stream body", 11);
    ASSERT_TRUE(handle->doPUT(in, text("/echo/put")));
    EXPECT_EQ(body().rfind("PUT /echo/put HTTP/1.1\r\n", 0), 0u);
    // 11 is the length of "stream body"; the echo must end with exactly those bytes.
    EXPECT_EQ(body().substr(body().size() - 11), "stream body");

    const int before = server->requestCount();
    // A POST with no form fields fails without a request, as the unchanged request count shows.
    EXPECT_FALSE(handle->doPOST(text("/echo")));
    EXPECT_EQ(server->requestCount(), before);
    curl_forms first[] = {{CURLFORM_COPYCONTENTS, "one"}, {CURLFORM_END, nullptr}};
    curl_forms second[] = {{CURLFORM_COPYCONTENTS, "two"}, {CURLFORM_END, nullptr}};
    // As the checks below show, true starts a new form and false adds to the current one: a and b
    // go out together, the form is kept for the next POST, and adding c with true drops a.
    ASSERT_TRUE(handle->addForm(text("a"), first, true));
    ASSERT_TRUE(handle->addForm(text("b"), second, false));
    ASSERT_TRUE(handle->doPOST(text("/echo")));
    EXPECT_NE(body().find("multipart/form-data"), std::string::npos);
    EXPECT_NE(body().find("name=\"a\"\r\n\r\none\r\n"), std::string::npos);
    EXPECT_NE(body().find("name=\"b\"\r\n\r\ntwo\r\n"), std::string::npos);
    ASSERT_TRUE(handle->doPOST(text("/echo")));
    EXPECT_NE(body().find("name=\"a\""), std::string::npos);
    ASSERT_TRUE(handle->addForm(text("c"), second, true));
    ASSERT_TRUE(handle->doPOST(text("/echo")));
    EXPECT_EQ(body().find("name=\"a\""), std::string::npos);
    EXPECT_NE(body().find("name=\"c\""), std::string::npos);
}

TEST_F(HTTPHandleTest, StatusCodesDecideTheResult) {
    // The temporary from make_unique lives to the end of the full expression, so the stream
    // outlasts the call.
    EXPECT_FALSE(handle->doGET(*std::make_unique<wxMemoryOutputStream>(), text("/status/404")));
    EXPECT_EQ(handle->getResponseCode(), 404);
    EXPECT_EQ(narrow(handle->getHttpStatus()),
              "The server has not found anything matching the requested address (URI) ( not found ).");
    // Codes up to 299 count as success, 300 does not.
    EXPECT_TRUE(handle->doDELETE(text("/status/299")));
    EXPECT_FALSE(handle->doDELETE(text("/status/300")));
    EXPECT_TRUE(handle->doDELETE(text("/status/200")));

    // Redirects are not followed and fail; only /redirect gets the target appended to the message
    // after CR LF, /redirect-lower gives the bare message.
    EXPECT_FALSE(handle->doHEAD(text("/redirect")));
    EXPECT_EQ(narrow(handle->getHttpStatus()),
              "The requested resource resides temporarily under a different URI.\r\n/moved");
    EXPECT_FALSE(handle->doHEAD(text("/redirect-lower")));
    EXPECT_EQ(narrow(handle->getHttpStatus()),
              "The requested resource resides temporarily under a different URI.");

    // Codes without a message of their own, such as 307 and 0, give the generic text.
    EXPECT_EQ(narrow(HTTPHandle::getHttpStatus(307)), "Unknown HTTP error.");
    EXPECT_EQ(narrow(HTTPHandle::getHttpStatus(0)), "Unknown HTTP error.");
    EXPECT_EQ(narrow(HTTPHandle::getHttpStatus(417)),
              "The behavior expected fot the server is not supported.");

    // With no reply, the code is -1 and getHttpStatus falls back to curl's error text, which must
    // not be empty.
    HTTPHandle refused(text("http://127.0.0.1:" + std::to_string(NetTest::freePort())));
    EXPECT_FALSE(refused.doTRACE(text("/")));
    EXPECT_EQ(refused.getCURLError(), CURLE_COULDNT_CONNECT);
    EXPECT_FALSE(refused.doHEAD(text("/")));
    EXPECT_EQ(refused.getResponseCode(), -1);
    EXPECT_EQ(narrow(refused.getHttpStatus()), narrow(refused.getErrorString()));
    EXPECT_GT(refused.getHttpStatus().size(), 0u);
}

TEST_F(HTTPHandleTest, GetIntoMemoryEndsTheBlockWithZero) {
    // data starts as a non-null value that is not a block, to show that doGET replaces it.
    char* data = reinterpret_cast<char*>(1);
    // An empty body still yields a block holding one zero byte.
    EXPECT_EQ(handle->doGET(data, text("/empty")), 0u);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], '\0');
    delete[] data;
    // 3000 bytes come back with a zero at index 3000, so the block holds 3001 bytes.
    EXPECT_EQ(handle->doGET(data, text("/bytes/3000")), 3000u);
    EXPECT_EQ(std::string(data, 3000), NetTest::patternBytes(3000));
    EXPECT_EQ(data[3000], '\0');
    delete[] data;
    // A failing reply code gives 0 and leaves data null, so there is nothing to free.
    EXPECT_EQ(handle->doGET(data, text("/status/500")), 0u);
    EXPECT_EQ(data, nullptr);
}

// A failure on this side drops the previous reply and names its cause.
TEST_F(HTTPHandleTest, LocalFailuresDropThePreviousReplyAndSayWhy) {
    NetTest::TempDir dir;
    // Silences the log message that opening the bad stream would show.
    wxLogNull quiet;
    wxFFileOutputStream bad(wxS("/nonexistent/dir/file"), wxS("wb"));
    UnsizedStream unsized;
    const std::string folder = dir.file("missing");
    const struct {
        std::function<bool()> call;
        CURLcode code;
        std::string reason;
    } rows[] = {
        {[&] { return handle->doGET(bad, text("/status/200")); }, CURLE_WRITE_ERROR,
         "The output stream is in error"},
        {[&] { return handle->doGET(text(folder + "/down.bin"), text("/status/200")); }, CURLE_WRITE_ERROR,
         "The file \"" + folder +
             "/down.bin\" cannot be written: creating the temporary file: No such file or directory"},
        {[&] { return handle->doPUT(unsized, text("/echo")); }, CURLE_READ_ERROR,
         "The input stream's length is not known"},
        {[&] { return handle->doPUT(text(folder + "/up.bin"), text("/echo")); }, CURLE_READ_ERROR,
         "The file \"" + folder + "/up.bin\" cannot be read: No such file or directory"},
    };
    for (const auto& row : rows) {
        // Each row first makes a request that succeeds with 201, so there is a reply for the
        // failure to drop: afterwards the code is -1, the header is empty and the status text
        // equals the error text.
        ASSERT_TRUE(handle->doDELETE(text("/status/201")));
        EXPECT_FALSE(row.call()) << row.reason;
        EXPECT_EQ(handle->getResponseCode(), -1) << row.reason;
        EXPECT_EQ(handle->getCURLError(), row.code) << row.reason;
        EXPECT_EQ(narrow(handle->getErrorString()), row.reason);
        EXPECT_EQ(narrow(handle->getHttpStatus()), row.reason);
        EXPECT_EQ(narrow(handle->getResponseHeader()), "") << row.reason;
    }
}

// A download that fails leaves the file as it was, and no temporary file beside it.
TEST_F(HTTPHandleTest, AFailedDownloadLeavesTheFileAsItWas) {
    NetTest::TempDir dir;
    const std::string file = dir.file("kept.bin");
    // 99999 is beyond the largest port, 65535, so curl rejects the URL before connecting.
    HTTPHandle malformed(text("http://127.0.0.1:99999"));
    const struct {
        HTTPHandle* handle;
        std::string path;
        CURLcode code;
    } rows[] = {{handle.get(), "/status/404", CURLE_OK},
                {handle.get(), "/close-mid", CURLE_PARTIAL_FILE},
                {&malformed, "/bytes/10", CURLE_URL_MALFORMAT}};
    // Each failure, whether by reply code, a cut-off body or a bad URL, must leave the old content
    // and only that one file in the folder.
    for (const auto& row : rows) {
        NetTest::writeFile(file, "old content");
        EXPECT_FALSE(row.handle->doGET(text(file), text(row.path))) << row.path;
        EXPECT_EQ(row.handle->getCURLError(), row.code) << row.path;
        EXPECT_EQ(NetTest::readFile(file), "old content") << row.path;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << row.path;
    }
    // A download that works replaces the content and also leaves no second file.
    ASSERT_TRUE(handle->doGET(text(file), text("/bytes/3000")));
    EXPECT_EQ(NetTest::readFile(file), NetTest::patternBytes(3000));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A full disk is named as such, and the file stays as it was: a small file system of its own
// (a mount namespace of this process's own), where the test may mount one.
TEST_F(HTTPHandleTest, AFullDiskIsNamedAndSpoilsNoFile) {
    NetTest::TempDir dir;
    const std::string folder = dir.file("small");
    // Mounts a file system of 1m; without the right to mount, the test is skipped.
    if (!zeko::test::mountSmallFileSystem(folder, "1m"))
        GTEST_SKIP() << "no file system of its own may be mounted here";
    const std::string file = folder + "/kept.bin";
    NetTest::writeFile(file, "old content");
    // 3 << 20 is 3 MiB, three times the room there is, so writing must run out of space.
    EXPECT_FALSE(handle->doGET(text(file), text("/bytes/" + std::to_string(3 << 20))));
    EXPECT_EQ(handle->getCURLError(), CURLE_WRITE_ERROR);
    EXPECT_NE(narrow(handle->getErrorString()).find("No space left on device"), std::string::npos)
        << narrow(handle->getErrorString());
    EXPECT_EQ(NetTest::readFile(file), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // The same in a folder that cannot be written: room is reserved before the old bytes are
    // overwritten in place.
    const std::string temporary = dir.file("temporary");
    // The temporary folder gets mode 01777 so the unprivileged child can make files there; the
    // file is made writable to all and its folder read-only, so no file can be made beside it and
    // the download must go through TEMP and then overwrite the file in place.
    mkdir(temporary.c_str(), 0755);
    chmod(temporary.c_str(), 01777);
    chmod(file.c_str(), 0666);
    chmod(folder.c_str(), 0555);
    // The call returns an empty text when the download worked, else its error; nullopt means no
    // rights could be dropped, and the checks are skipped.
    const std::optional<std::string> said = withoutRootsRights(file, [&] {
        setenv("TEMP", temporary.c_str(), 1);
        HTTPHandle own(text(server->url()));
        const bool done = own.doGET(text(file), text("/bytes/" + std::to_string(3 << 20)));
        unsetenv("TEMP");
        return done ? std::string() : narrow(own.getErrorString());
    });
    // The folder is made writable again so the temporary folder can be removed afterwards.
    chmod(folder.c_str(), 0755);
    if (said) {
        EXPECT_EQ(*said, "The file \"" + file +
                             "\" cannot be written: making room in the file: No space left on device");
        EXPECT_TRUE(sameBytes(NetTest::readFile(file), "old content"));
    }
    umount(folder.c_str());
}

// A file the user may write, in a folder the user may not, is filled in place once the download
// has worked, through a temporary file in the temporary folder: another hard link to it sees the
// new bytes, and nothing is left in either folder. A failed download leaves it as it was.
TEST_F(HTTPHandleTest, AFileInAFolderThatCannotBeWrittenIsFilledInPlace) {
    NetTest::TempDir dir;
    const std::string folder = dir.file("locked");
    const std::string file = folder + "/kept.bin";
    const std::string temporary = dir.file("temporary");
    // The folder is made read-only only after the file and its hard link exist.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(temporary.c_str(), 0755), 0);
    ASSERT_EQ(chmod(temporary.c_str(), 01777), 0);
    NetTest::writeFile(file, "old content");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    // The hard link lies outside the locked folder and must see the new bytes, which holds only if
    // the file itself is rewritten rather than replaced by a new one.
    ASSERT_EQ(link(file.c_str(), dir.file("link.bin").c_str()), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string denied =
        "The file \"" + file + "\" cannot be written: creating the temporary file: Permission denied";
    const struct {
        std::string path;
        std::string temporaryFolder;
        bool done;
        std::string reason; // "": not looked at
        std::string content;
    } rows[] = {
        {"/bytes/3000", temporary, true, "", NetTest::patternBytes(3000)},
        {"/bytes/0", temporary, true, "", ""},
        {"/status/404", temporary, false, "", "old content"},
        {"/close-mid", temporary, false, "", "old content"},
        {"/bytes/10", dir.file("missing"), false,
         denied + "; in the temporary folder \"" + dir.file("missing") + "\": No such file or directory",
         "old content"},
    };
    // The child reports "1" for success or "0" followed by the error text, so both result and
    // reason cross the pipe as one string.
    for (const auto& row : rows) {
        NetTest::writeFile(file, "old content");
        const std::optional<std::string> said = withoutRootsRights(file, [&] {
            setenv("TEMP", row.temporaryFolder.c_str(), 1);
            HTTPHandle own(text(server->url()));
            const bool done = own.doGET(text(file), text(row.path));
            unsetenv("TEMP");
            return done ? std::string("1") : "0" + narrow(own.getErrorString());
        });
        // Skips the whole test as soon as no rights can be dropped, since every row needs it.
        if (!said)
            GTEST_SKIP() << "running as root, and no user without its rights may be taken here";
        EXPECT_EQ(said->substr(0, 1), row.done ? "1" : "0") << row.path;
        if (!row.reason.empty())
            EXPECT_EQ(said->substr(1), row.reason);
        EXPECT_TRUE(sameBytes(NetTest::readFile(file), row.content)) << row.path;
        EXPECT_TRUE(sameBytes(NetTest::readFile(dir.file("link.bin")), row.content)) << row.path;
        // One entry in the locked folder and an empty temporary folder: no file is left in either,
        // whether the download worked or failed.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << row.path;
        EXPECT_TRUE(fs::is_empty(temporary)) << row.path;
    }
    chmod(folder.c_str(), 0755);
}

TEST_F(HTTPHandleTest, CustomHeadersAreOnlyListedNotSentByRequests) {
    // A second X-A replaces the first value, while x-a, differing only in case, stays a separate
    // line.
    handle->addCustomHeader(text("X-A"), text("1"));
    handle->addCustomHeader(text("X-A"), text("2"));
    handle->addCustomHeader(text("x-a"), text("3"));
    EXPECT_EQ(handle->customLines(), (std::vector<std::string>{"X-A: 2", "x-a: 3"}));
    ASSERT_TRUE(handle->doGET(*std::make_unique<wxMemoryOutputStream>(), text("/echo")));
    // The GET is expected not to send the listed header.
    EXPECT_EQ(server->requests().find("X-A: 2"), std::string::npos);
    handle->clearCustomHeaders();
    EXPECT_TRUE(handle->customLines().empty());
}

TEST_F(HTTPHandleTest, CookieJarIsWrittenOnlyWhenCookiesAreOn) {
    NetTest::TempDir dir;
    {
        HTTPHandle off(text(server->url()));
        off.setCookieFile(text(dir.file("off.txt")));
        ASSERT_TRUE(off.doHEAD(text("/cookie")));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("off.txt")));
    {
        HTTPHandle on(text(server->url()));
        on.useCookies(true);
        on.setCookieFile(text(dir.file("jar.txt")));
        ASSERT_TRUE(on.doHEAD(text("/cookie")));
    }
    EXPECT_NE(NetTest::readFile(dir.file("jar.txt")).find("flavour\toat"), std::string::npos);
}

TEST_F(HTTPHandleTest, StalledAndBrokenRepliesFail) {
    // The subclass sets a 500 ms time-out, so /stall fails quickly with CURLE_OPERATION_TIMEDOUT.
    handle->timeoutMs = 500;
    wxMemoryOutputStream out;
    EXPECT_FALSE(handle->doGET(out, text("/stall")));
    EXPECT_EQ(handle->getCURLError(), CURLE_OPERATION_TIMEDOUT);
    wxMemoryOutputStream partial;
    EXPECT_FALSE(handle->doGET(partial, text("/close-mid")));
    EXPECT_EQ(handle->getCURLError(), CURLE_PARTIAL_FILE);
    // The 10 bytes that came before the connection closed stay in the stream.
    EXPECT_EQ(partial.GetLength(), 10);
}

TEST(HTTPHandleWebDavTest, FilesRoundTripByteForByte) {
    auto server = NetTest::startLighttpd();
    NetTest::TempDir dir;
    HTTPHandle handle(text(server->url()));
    // Sizes go from 0 bytes up to 64 MiB (64 << 20).
    for (size_t size : {size_t(0), size_t(1), size_t(65537), size_t(64) << 20}) {
        const std::string name = "/f" + std::to_string(size) + ".bin";
        const std::string bytes = NetTest::patternBytes(size);
        NetTest::writeFile(dir.file("up.bin"), bytes);
        ASSERT_TRUE(handle.doPUT(text(dir.file("up.bin")), text(name)))
            << size << " " << handle.getResponseCode();
        EXPECT_TRUE(sameBytes(NetTest::readFile(server->root() + name), bytes)) << size;
        ASSERT_TRUE(handle.doGET(text(dir.file("down.bin")), text(name))) << size;
        EXPECT_TRUE(sameBytes(NetTest::readFile(dir.file("down.bin")), bytes)) << size;
        char* data = nullptr;
        EXPECT_EQ(handle.doGET(data, text(name)), size);
        EXPECT_TRUE(data && std::string(data, size) == bytes) << size;
        delete[] data;
    }
    // A file that cannot take the bytes fails the download, also when they are few enough to be
    // written only as the file is closed.
    EXPECT_FALSE(handle.doGET(text("/dev/full"), text("/f1.bin")));
    ASSERT_TRUE(handle.doDELETE(text("/f1.bin")));
    EXPECT_FALSE(std::filesystem::exists(server->root() + "/f1.bin"));
    // Once the file is deleted, a GET gets 404 and fails.
    EXPECT_FALSE(handle.doGET(text(dir.file("gone.bin")), text("/f1.bin")));
    EXPECT_EQ(handle.getResponseCode(), 404);
}

namespace {

// The process's peak of mapped memory, in kB.
long peakVirtualKb() {
    // Reads the VmPeak line of /proc/self/status; stol skips the spaces after the 7-character
    // "VmPeak:" and stops at " kB". -1 when the line is absent.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stol(line.substr(7));
    return -1;
}

} // namespace

TEST(HTTPHandleMemoryTest, AnAnnouncedLengthIsNotReservedBeyondABound) {
    auto server = NetTest::startScriptedHttp();
    PBN::Net::HTTPHandle handle(ostring(server->url().c_str()));
    const long before = peakVirtualKb();
    ASSERT_GT(before, 0);
    char* data = nullptr;
    // The announced length must not be reserved up front: the download fails with
    // CURLE_PARTIAL_FILE, data stays null and the peak grows by less than 512 MiB.
    EXPECT_EQ(handle.doGET(data, ostring("/huge-length")), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(handle.getCURLError(), CURLE_PARTIAL_FILE);
    // 3 GiB were announced, 10 bytes came.
    EXPECT_LT(peakVirtualKb() - before, 512L * 1024);

    // A body larger than what is reserved up front grows into one block, whole.
    const size_t size = (size_t(100) << 20) + 7;
    // 100 MiB and 7 bytes, more than is reserved up front, must still arrive in one block with a
    // zero at index size.
    ASSERT_EQ(handle.doGET(data, ostring(("/bytes/" + std::to_string(size)).c_str())), size);
    EXPECT_TRUE(std::string(data, size) == NetTest::patternBytes(size));
    EXPECT_EQ(data[size], '\0');
    delete[] data;
}

// Paths and credentials reach lighttpd as UTF-8 whatever characters they hold, as curl sends
// them: a name CP1252 could hold finds the same UTF-8 file as one it could not.
TEST(HTTPHandleWebDavTest, PathsAndCredentialsGoAsUtf8) {
    auto server = NetTest::startLighttpd();
    NetTest::writeFile(server->root() + "/caf\xC3\xA9.txt", "latin");
    NetTest::writeFile(server->root() + "/caf\xC3\xA9\xE2\x98\x83.txt", "snowman");
    std::filesystem::create_directories(server->root() + "/private");
    NetTest::writeFile(server->root() + "/private/s.txt", "secret");
    HTTPHandle handle(text(server->url()));
    const auto get = [&](const ostring& path) {
        wxMemoryOutputStream out;
        const bool ok = handle.doGET(out, path);
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        return std::to_string(handle.getResponseCode()) + (ok ? " " : " failed ") + bytes;
    };
    EXPECT_EQ(get(ostring(L"/caf\x00E9.txt")), "200 latin");
    // The narrow name must reach the same UTF-8 file as the wide one above.
    EXPECT_EQ(get(ostring("/caf\xE9.txt")), "200 latin") << "narrow text is CP1252";
    EXPECT_EQ(get(ostring(L"/caf\x00E9\x2603.txt")), "200 snowman");

    // Without credentials the private folder answers 401.
    EXPECT_EQ(get(ostring("/private/s.txt")).substr(0, 3), "401");
    // The same user given as wide and as narrow text must both be let in.
    for (const ostring& user : {ostring(L"\x0160imon"), ostring("\x8Aimon")}) {
        handle.setUsername(user);
        handle.setPassword(ostring(L"p\x00E4ss"));
        EXPECT_EQ(get(ostring("/private/s.txt")), "200 secret") << user.isUnicode();
    }
}

// No caller's text changes a request line or a header line: a URL, the credentials, the proxy
// settings and the texts of a form field that hold CR, LF or NUL are refused with a reason, and
// nothing reaches the server.
TEST_F(HTTPHandleTest, TextsThatWouldBreakARequestLineAreRefused) {
    // A refusal must show a false result, CURLE_BAD_FUNCTION_ARGUMENT, no reply code and an error
    // text starting with the fixed prefix.
    const auto refused = [&](HTTPHandle& h, bool done, const std::string& what) {
        EXPECT_FALSE(done) << what;
        EXPECT_EQ(h.getCURLError(), CURLE_BAD_FUNCTION_ARGUMENT) << what;
        EXPECT_EQ(h.getResponseCode(), -1) << what;
        EXPECT_EQ(narrow(h.getErrorString()).rfind("Refused before sending: ", 0), 0u) << what;
    };
    const int before = server->requestCount();
    // The length 12 keeps the NUL and the text after it inside the path.
    refused(*handle, handle->doGET(text("/echo"), ostring(std::wstring(L"/echo\0/other", 12))), "NUL path");
    wxMemoryOutputStream out;
    refused(*handle, handle->doGET(out, ostring(L"/echo HTTP/1.1\r\nX-Injected: yes\r\n\r\nGET /x")),
            "CR LF path");
    // The constructor takes the bad user name; the refusal comes at the first request.
    HTTPHandle login(text(server->url()), ostring(L"user\r\nX-Injected: yes"), text("pw"));
    refused(login, login.doHEAD(text("/echo")), "user name");
    HTTPHandle password(text(server->url()), text("user"), ostring(std::wstring(L"pw\0more", 7)));
    refused(password, password.doHEAD(text("/echo")), "password");
    HTTPHandle proxied(text(server->url()));
    proxied.useProxy(true);
    // The proxy is the server itself, so any request that got past the check would show in the
    // count.
    proxied.setProxyHost(text(server->url()));
    proxied.setProxyUsername(ostring(L"p\nX-Injected: yes"));
    refused(proxied, proxied.doHEAD(text("/echo")), "proxy user name");

    // Form texts are checked by addForm itself, so the bad field is refused before any POST.
    curl_forms typed[] = {{CURLFORM_COPYCONTENTS, "one"},
                          {CURLFORM_CONTENTTYPE, "text/plain\r\nX-Injected: yes"},
                          {CURLFORM_END, nullptr}};
    refused(*handle, handle->addForm(text("a"), typed, true), "content type");
    // CURLFORM_CONTENTHEADER takes a curl_slist pointer cast to const char*; the list is freed
    // only after addForm has refused it.
    curl_slist* lines = curl_slist_append(nullptr, "X-Part: a\r\nX-Injected: yes");
    curl_forms headed[] = {{CURLFORM_COPYCONTENTS, "one"},
                           {CURLFORM_CONTENTHEADER, reinterpret_cast<const char*>(lines)},
                           {CURLFORM_END, nullptr}};
    refused(*handle, handle->addForm(text("a"), headed, true), "part header");
    curl_forms plain[] = {{CURLFORM_COPYCONTENTS, "one"}, {CURLFORM_END, nullptr}};
    refused(*handle, handle->addForm(ostring(std::wstring(L"a\0b", 3)), plain, true), "field name");
    // All three fields were refused, so there is no form and the POST fails.
    EXPECT_FALSE(handle->doPOST(text("/echo"))) << "no field was added";
    curl_slist_free_all(lines);
    // None of the refused calls reached the server.
    EXPECT_EQ(server->requestCount(), before);
}
