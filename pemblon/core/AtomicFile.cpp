/*
 * Both write forms end in the streaming one, which opens a FileReplacement, lets the producer put
 * bytes through it and commits. The && chain stops at the first false step. On failure, the
 * replacement's own failure text (when there is any) goes to *error, and the temporary file is
 * discarded.
 */
#include "pemblon/core/AtomicFile.h"

#include "pemblon/core/FileSystemPath.h"
#include "platform/common/FileReplacement.h"

namespace PBN {
namespace AtomicFile {

bool write(const Strings::ostring& path, const std::string& bytes, std::string* error,
           const BeforeRename& beforeRename) {
    return write(
        path, [&bytes](const Put& put) { return put(bytes.data(), bytes.size()); }, error, beforeRename);
}

bool write(const Strings::ostring& path, const std::function<bool(const Put& put)>& produce,
           std::string* error, const BeforeRename& beforeRename) {
    FileReplacement file;
    FileReplacement::Options options;
    options.beforeRename = beforeRename;
    if (file.open(FileSystemPath::toNative(path), options) &&
        produce([&file](const char* data, size_t size) { return file.write(data, size); }) && file.commit()) {
        return true;
    }
    // A failure of the producer's own is in *error already.
    const std::string failure = file.failureText();
    // An empty failure text keeps whatever the producer wrote to *error.
    if (error != nullptr && !failure.empty()) {
        *error = failure;
    }
    file.discard();
    return false;
}

} // namespace AtomicFile
} // namespace PBN
