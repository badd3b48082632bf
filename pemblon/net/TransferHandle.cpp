/*
 * Implements the GET and PUT forms shared by the HTTP and FTP handles on top of NetHandle's
 * libcurl handle. Every GET form goes through download, which resets the handle, sends libcurl's
 * write callback into a wxOutputStream, lets the subclass add options, performs the transfer and
 * judges the reply code. The file and memory GETs wrap that stream in a FileSink or MemorySink.
 * The file and memory PUTs wrap their source in an input stream and hand it to the subclass's
 * stream doPUT, and startUpload gives that upload its defaults and its length.
 */
#include "pemblon/net/TransferHandle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "pemblon/core/FileSystemPath.h"
#include "pemblon/net/FileSink.h"
#include "pemblon/net/MemorySink.h"
#include "pemblon/net/NetText.h"

namespace PBN::Net {

using Strings::ostring;

TransferHandle::TransferHandle(const ostring& baseURL, const ostring& username, const ostring& password)
    : NetHandle(baseURL, username, password) {}

TransferHandle::~TransferHandle() = default;

// The defaults go first so no option of an earlier transfer carries over. setDownloadOptions runs
// last, after the URL and the write function are already set.
bool TransferHandle::download(wxOutputStream& out, const ostring& path, const long receiveBuffer) {
    // Without a handle there is nothing to reset, so no reason is recorded.
    if (!m_curl)
        return false;
    setCurlHandleToDefaults();
    if (!out.IsOk())
        return failLocally(CURLE_WRITE_ERROR, "The output stream is in error");
    m_requestURL = getBaseURL() + path;
    setTextOption(CURLOPT_URL, Detail::bytes(m_requestURL));
    // 0 or less keeps libcurl's own buffer size, and the stream doGET passes 0.
    if (receiveBuffer > 0)
        setOption(CURLOPT_BUFFERSIZE, receiveBuffer);
    setOption(CURLOPT_WRITEFUNCTION, &streamWriteCallback);
    setOption(CURLOPT_WRITEDATA, static_cast<void*>(&out));
    setDownloadOptions(out);
    if (!perform())
        return false;
    // A transfer libcurl finished can still be refused by its code: 404 lies above 299 and gives
    // false.
    readResponseCode();
    return m_responseCode >= 200 && m_responseCode <= lastDownloadCode();
}

bool TransferHandle::doGET(wxOutputStream& out, const ostring& path) {
    return download(out, path, 0L);
}

bool TransferHandle::doGET(const ostring& localFile, const ostring& path) {
    if (!m_curl)
        return false;
    const std::string native = FileSystemPath::toNative(localFile);
    Detail::FileSink file(native);
    const auto fileFailed = [&] {
        return failLocally(CURLE_WRITE_ERROR,
                           "The file \"" + native + "\" cannot be written: " + file.failure());
    };
    // The handle is reset even here, so the error and reply code describe this failure and not the
    // previous transfer.
    if (!file.IsOk()) {
        setCurlHandleToDefaults();
        return fileFailed();
    }
    const bool received = download(file, path, Detail::MemorySink::kReceiveBuffer);
    // libcurl says only that a write failed; the sink knows which and why (a full disk).
    if (!file.failure().empty())
        return fileFailed();
    // The last bytes reach the file only now, and a write that fails there fails the download.
    return received && (file.commit() || fileFailed());
}

// data is nulled first, so every early return leaves it null.
unsigned int TransferHandle::doGET(char*& data, const ostring& path) {
    data = nullptr;
    Detail::MemorySink out(m_curl);
    if (!download(out, path, Detail::MemorySink::kReceiveBuffer))
        return 0;
    return out.releaseBlock(data);
}

bool TransferHandle::startUpload(wxInputStream& in, curl_off_t& length) {
    if (!m_curl)
        return false;
    setCurlHandleToDefaults();
    if (!in.IsOk())
        return failLocally(CURLE_READ_ERROR, "The input stream is in error");
    // A stream that cannot tell its length, such as a pipe, gives wxInvalidOffset.
    const wxFileOffset size = in.GetLength();
    if (size == wxInvalidOffset)
        return failLocally(CURLE_READ_ERROR, "The input stream's length is not known");
    // The whole 64-bit length: libcurl compares it with the bytes sent.
    length = static_cast<curl_off_t>(size);
    return true;
}

bool TransferHandle::doPUT(const ostring& localFile, const ostring& path) {
    if (!m_curl)
        return false;
    // The system's reason, which the stream does not keep.
    const std::string native = FileSystemPath::toNative(localFile);
    // fopen is used only to catch errno for the message. It is closed at once, and wx opens the
    // file again below.
    if (FILE* probe = std::fopen(native.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        const int error = errno;
        setCurlHandleToDefaults();
        return failLocally(CURLE_READ_ERROR,
                           "The file \"" + native + "\" cannot be read: " + std::strerror(error));
    }
    // Keeps wx from logging its own open error; the stream is passed on either way.
    wxLogNull quiet;
    wxFFileInputStream file(localFile.wxstr(), wxS("rb"));
    return doPUT(file, path);
}

// Wraps the caller's buffer, so data must stay valid until doPUT returns.
bool TransferHandle::doPUT(const char* data, const unsigned int& length, const ostring& path) {
    wxMemoryInputStream in(data, length);
    return doPUT(in, path);
}

long TransferHandle::lastDownloadCode() const {
    return 299;
}

void TransferHandle::setDownloadOptions(wxOutputStream&) {}

} // namespace PBN::Net
