#include "pemblon/net/FileSink.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/TemporaryFolder.h"

namespace PBN::Net::Detail {

FileSink::FileSink(const std::string& path)
    : m_fd(-1), m_aside(-1), m_target(-1), m_used(0), m_failed(false) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail("opening it");
    } else if (!m_file.open(path) && !openAside(path)) {
        m_failed = true;
        if (m_failure.empty())
            m_failure = m_file.failureText();
    }
    if (m_failed)
        m_lasterror = wxSTREAM_WRITE_ERROR;
    else
        m_buffer = std::make_unique<char[]>(kBuffer);
}

FileSink::~FileSink() {
    for (const int fd : {m_fd, m_aside, m_target})
        if (fd >= 0)
            ::close(fd);
    // A file not committed stays as it was (m_file removes its temporary file; the one in the
    // temporary folder lost its name when it was opened).
}

bool FileSink::openAside(const std::string& path) {
    if (m_file.failedStep() != FileReplacement::Step::Create)
        return false;
    // Only a file that is there and may be written is filled in place; else the reason stays
    // why none could be made beside it.
    m_target = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_target < 0)
        return false;
    const std::string folder = TemporaryFolder();
    // Named only until it is open, so that nothing is left there however the sink ends.
    std::string name = folder + "/zeko-download-XXXXXX";
    m_aside = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_aside >= 0)
        ::unlink(name.c_str());
    if (m_aside < 0) {
        m_failure =
            m_file.failureText() + "; in the temporary folder \"" + folder + "\": " + std::strerror(errno);
        ::close(m_target);
        m_target = -1;
        return false;
    }
    return true;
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
    const int fd = m_fd >= 0 ? m_fd : m_aside;
    if (fd < 0) {
        if (m_file.write(data, size))
            return true;
        m_failed = true;
        m_failure = m_file.failureText();
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(fd == m_fd ? "writing it" : "writing the temporary file in the temporary folder");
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

bool FileSink::copyInPlace() {
    const off_t size = ::lseek(m_aside, 0, SEEK_END);
    if (size < 0)
        return fail("reading the temporary file in the temporary folder");
    // Room first, while the old bytes are still whole, so that a full disk fails here; a file
    // system that reserves no room is copied into all the same.
    if (size > 0 && ::fallocate(m_target, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return fail("making room in the file");
    for (off_t at = 0; at < size;) {
        const ssize_t got = ::pread(m_aside, m_buffer.get(), kBuffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return fail("reading the temporary file in the temporary folder");
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::pwrite(m_target, m_buffer.get() + done, static_cast<size_t>(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return fail("copying into the file in place, which is now partly written");
            done += put;
        }
        at += got;
    }
    if (::ftruncate(m_target, size) != 0 || ::fsync(m_target) != 0)
        return fail("copying into the file in place, which is now partly written");
    return true;
}

bool FileSink::commit() {
    if (!flush())
        return false;
    if (m_aside >= 0) {
        const bool copied = copyInPlace();
        for (int* fd : {&m_aside, &m_target}) {
            ::close(*fd);
            *fd = -1;
        }
        return copied;
    }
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
