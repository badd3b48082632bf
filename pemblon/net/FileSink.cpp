#include "pemblon/net/FileSink.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PBN::Net::Detail {

FileSink::FileSink(const std::string& path) : m_fd(-1), m_used(0), m_failed(false) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail("opening it");
    } else if (!m_file.open(path)) {
        m_failed = true;
        m_failure = m_file.failureText();
    }
    if (m_failed)
        m_lasterror = wxSTREAM_WRITE_ERROR;
    else
        m_buffer = std::make_unique<char[]>(kBuffer);
}

FileSink::~FileSink() {
    if (m_fd >= 0)
        ::close(m_fd);
    // A file not committed stays as it was (m_file removes its temporary file).
}

bool FileSink::fail(const char* what) {
    if (!m_failed)
        m_failure = std::string(what) + ": " + std::strerror(errno ? errno : EIO);
    m_failed = true;
    m_lasterror = wxSTREAM_WRITE_ERROR;
    return false;
}

std::string FileSink::failure() const {
    return m_failure;
}

bool FileSink::writeAll(const char* data, size_t size) {
    if (m_fd < 0) {
        if (m_file.write(data, size))
            return true;
        m_failed = true;
        m_failure = m_file.failureText();
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("writing it");
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FileSink::flush() {
    if (m_used > 0 && !m_failed)
        writeAll(m_buffer.get(), m_used);
    m_used = 0;
    return !m_failed;
}

size_t FileSink::OnSysWrite(const void* buffer, size_t size) {
    const char* data = static_cast<const char*>(buffer);
    if (m_failed || (m_used + size > kBuffer && !flush()) || (size >= kBuffer && !writeAll(data, size))) {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    if (size < kBuffer) {
        std::memcpy(m_buffer.get() + m_used, data, size);
        m_used += size;
    }
    return size;
}

bool FileSink::commit() {
    if (!flush())
        return false;
    if (m_fd >= 0) {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || fail("closing it");
    }
    if (!m_file.commit()) {
        m_failed = true;
        m_failure = m_file.failureText();
        m_lasterror = wxSTREAM_WRITE_ERROR;
    }
    return !m_failed;
}

} // namespace PBN::Net::Detail
