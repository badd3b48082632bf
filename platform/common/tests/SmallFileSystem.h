#pragma once

#include <string>

namespace zeko::test {

// Makes `folder` and mounts a file system of `size` bytes ("64k", "1m") on it, in a mount
// namespace of this process's own, so that a test can fill a disk without touching the machine's.
// False where the machine lets no test mount one (the caller skips); the caller unmounts it.
bool mountSmallFileSystem(const std::string& folder, const char* size);

} // namespace zeko::test
