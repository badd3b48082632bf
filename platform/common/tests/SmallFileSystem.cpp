#include "platform/common/tests/SmallFileSystem.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace zeko::test {

bool mountSmallFileSystem(const std::string& folder, const char* size) {
    // Once per process: mounts made after it stay out of every other process's view.
    static const bool ownNamespace =
        unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ownNamespace && mkdir(folder.c_str(), 0755) == 0 &&
           mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

} // namespace zeko::test
