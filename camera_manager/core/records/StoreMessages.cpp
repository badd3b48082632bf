/*
 * Builds the user-facing texts about settings files and stores that could not be read or saved,
 * each from a string resource with its placeholders filled. fill replaces each "%s" or "%d" with
 * the next argument in order; problemText turns a file problem kind into a sentence, adding the
 * line number where the kind carries one. FileReadCause gives the system's text for a read error
 * after mapping errno to a Win32 code, and the message builders put a path and a cause into one
 * resource text.
 */
#include "camera_manager/core/records/StoreMessages.h"

#include "camera_manager/res/StringIds.h"
#include "platform/win/ResourceStrings.h"
#include "platform/win/WideText.h"
#include "platform/win/Win32.h"

#include <cctype>
#include <cerrno>
#include <initializer_list>

namespace {

// The text with each "%s" or "%d" replaced by the next argument, in order.
std::u16string fill(const std::u16string& format, std::initializer_list<std::u16string> arguments) {
    std::u16string out;
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u's' || format[i + 1] == u'd') &&
            next != arguments.end()) {
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::u16string text(uint32_t id) {
    return LoadResourceString(id);
}

std::u16string number(size_t value) {
    return win::fromUtf8(std::to_string(value));
}

std::u16string problemText(const win::FileProblem& problem) {
    using Kind = win::FileProblem::Kind;
    // Kinds that report a line number put problem.line into their text; a kind not listed here
    // gives an empty text.
    switch (problem.kind) {
    case Kind::Empty:
        return text(ids::FileIsEmpty);
    case Kind::BinaryData:
        return text(ids::FileHoldsBinaryData);
    case Kind::NoRegistryHeader:
        return text(ids::FileLacksRegistryHeader);
    case Kind::NotKeyOrValue:
        return fill(text(ids::LineIsNoKeyOrValue), {number(problem.line)});
    case Kind::LastLineCut:
        return text(ids::LastLineCutShort);
    case Kind::NotNetworkRecord:
        return fill(text(ids::LineIsNoNetworkRecord), {number(problem.line)});
    case Kind::BindingBeforeService:
        return fill(text(ids::LineBindsUnnamedService), {number(problem.line)});
    case Kind::NoService:
        return text(ids::FileNamesNoService);
    case Kind::NotPortRecord:
        return fill(text(ids::LineIsNoPortRecord), {number(problem.line)});
    case Kind::Folder:
        return text(ids::PathIsAFolder);
    case Kind::NotAFile:
        return text(ids::PathIsNotAFile);
    }
    return {};
}

// The Win32 code of a failed read, for SystemErrorText.
DWORD win32Code(int error) {
    // EACCES, EPERM and EISDIR share one code, and any errno not listed falls to the default code.
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5;
    case ENOMEM:
        return 8;
    default:
        return 31;
    }
}

} // namespace

std::u16string FileReadCause(StoreFileRead kind, int error) {
    switch (kind) {
    case StoreFileRead::Read:
        return {};
    case StoreFileRead::Folder:
        return text(ids::PathIsAFolder);
    case StoreFileRead::NotAFile:
        return text(ids::PathIsNotAFile);
    case StoreFileRead::Missing:
        // A missing file is always reported as ENOENT, whatever error came in.
        error = ENOENT;
        break;
    case StoreFileRead::Failed:
        break;
    }
    std::string cause = SystemErrorText(win32Code(error));
    // Trailing whitespace of the system text is cut so it can sit inside a sentence; the cast to
    // unsigned char keeps std::isspace defined for bytes above 127.
    while (!cause.empty() && std::isspace(static_cast<unsigned char>(cause.back())))
        cause.pop_back();
    return win::fromUtf8(cause);
}

std::u16string UnreadableFileMessage(const win::UnreadableFile& file) {
    // An empty keptAs means the file was not moved, so the message takes two arguments instead of
    // three.
    if (file.keptAs.empty())
        return fill(text(ids::SettingsFileUnusable), {win::fromUtf8(file.path), problemText(file.problem)});
    return fill(text(ids::SettingsFileSetAside),
                {win::fromUtf8(file.path), problemText(file.problem), win::fromUtf8(file.keptAs)});
}

std::u16string UpdateListNotStoredMessage(const std::string& path, bool folder) {
    return fill(text(ids::UpdateListNotStored),
                {win::fromUtf8(path), text(folder ? ids::PathIsAFolder : ids::PathIsNotAFile)});
}

std::u16string PortStoreFailureMessage(const win::PortStoreFailure& failure) {
    using Cause = win::PortStoreFailure::Cause;
    std::u16string cause;
    // The kind of path is checked before the error number; the error numbers then split into
    // read-only, full disk, or the bare number.
    if (failure.cause == Cause::Folder)
        cause = text(ids::PathIsAFolder);
    else if (failure.cause == Cause::NotAFile)
        cause = text(ids::PathIsNotAFile);
    else if (failure.error == EROFS || failure.error == EACCES || failure.error == EPERM)
        cause = text(ids::FolderIsReadOnly);
    else if (failure.error == ENOSPC || failure.error == EDQUOT)
        cause = text(ids::DiskIsFull);
    else
        cause = fill(text(ids::SystemError), {number(static_cast<size_t>(failure.error))});
    return fill(text(ids::PortStoreNotSaved), {win::fromUtf8(failure.path), cause});
}
