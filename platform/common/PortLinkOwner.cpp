#include "platform/common/PortLinkOwner.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openLockOf(const std::string& link) {
    return ::open((link + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

// Owners share the lock; a clean-up takes it alone, and so only where no owner lives.
bool lock(int fd, short type, bool wait) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

PortLinkOwner::PortLinkOwner(const std::string& link) : fd_(openLockOf(link)) {
    if (fd_ >= 0 && !lock(fd_, F_RDLCK, true)) {
        ::close(fd_);
        fd_ = -1;
    }
}

PortLinkOwner::~PortLinkOwner() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool PortLinkOwner::RemoveIfOrphaned(const std::string& link) {
    struct stat info {};
    if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return false;
    const int fd = openLockOf(link);
    if (fd < 0)
        return false;
    // Held, the link cannot be claimed anew while it goes.
    const bool removed = lock(fd, F_WRLCK, false) && ::unlink(link.c_str()) == 0;
    ::close(fd);
    return removed;
}
