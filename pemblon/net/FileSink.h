#pragma once

// Private to the network clients.

#include <cstddef>
#include <memory>
#include <string>

#include <wx/stream.h>

#include "platform/common/FileReplacement.h"

namespace PBN::Net::Detail {

// An output stream into a local file that hands the bytes to the system in large writes: a
// download arrives in pieces of libcurl's receive buffer, and one write call per piece costs
// more than the copying. The bytes go to a temporary file beside the file, which replaces it
// only at commit(): a download that fails, or a sink that goes without commit(), leaves the file
// as it was and no temporary file behind. A file that is no regular file (a device, a pipe) is
// written to directly, since it cannot be replaced.
//
// Where no temporary file can be made beside the file (a folder the user may not write, holding
// a file the user may), the bytes go to a temporary file in the temporary folder (TEMP, else
// TMPDIR, else /tmp), whose name goes as soon as it is open, and commit() copies them into the
// file in place: its other hard links see the new bytes too. Room for them is reserved before
// the old bytes are overwritten, so that a full disk still leaves the file as it was; a copy
// that fails after that leaves the file partly written, and failure() says so.
class FileSink : public wxOutputStream {
public:
    // Bytes gathered before they are written; a larger piece goes out at once.
    static constexpr size_t kBuffer = size_t(1) << 20;

    explicit FileSink(const std::string& path);
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink() override;

    bool IsSeekable() const override { return false; }
    // Writes what is gathered and puts the bytes in the file's place; false when a write, the
    // close or the replacement failed.
    bool commit();
    // Why the file could not be made or written: what failed and the system's reason; "" while
    // nothing failed.
    std::string failure() const;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    // The temporary file in the temporary folder, and the file opened to be written in place.
    bool openAside(const std::string& path);
    bool copyInPlace();
    bool writeAll(const char* data, size_t size);
    bool flush();
    bool fail(const char* what);

    FileReplacement m_file;
    int m_fd;     // a file that is written to directly, or -1
    int m_aside;  // the temporary file in the temporary folder, or -1
    int m_target; // the file, to be written in place from m_aside, or -1
    std::unique_ptr<char[]> m_buffer;
    size_t m_used;
    bool m_failed;
    std::string m_failure;
};

} // namespace PBN::Net::Detail
