/*
 * Reads support files in text or binary form and writes text out to a temporary file.
 * ClassifySupportFile unscrambles the fixed-size header and picks the form from the version it
 * holds, and HoldsSupportText checks the start of a text file. ReadBinarySupportFile walks a
 * binary file block by block, unscrambling each block with its own XOR key and recording where a
 * short file was cut. SupportFileIncompleteMessage turns that cut into a message.
 */
#include "camera_manager/diagnostics/records/SupportFileOpening.h"

#include "camera_manager/diagnostics/records/SupportFileFormat.h"
#include "camera_manager/res/StringIds.h"
#include "platform/win/ResourceStrings.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/WideText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// "\d+[.]\d+[.]\d+[.]\d+" anywhere in the text.
bool holdsVersion(const std::u16string& text) {
    for (size_t start = 0; start < text.size(); ++start) {
        size_t i = start;
        int groups = 0;
        while (true) {
            const size_t digits = i;
            while (i < text.size() && isDigit(text[i]))
                ++i;
            if (i == digits)
                break;
            if (++groups == 4)
                return true;
            if (i >= text.size() || text[i] != u'.')
                break;
            ++i;
        }
    }
    return false;
}

// XOR with one key byte, so applying it twice restores the data.
void descramble(uint8_t* bytes, size_t n, uint8_t key) {
    for (size_t i = 0; i < n; ++i)
        bytes[i] ^= key;
}

// Reads n bytes at the position when the file holds them all.
bool take(std::string_view bytes, size_t& position, void* out, size_t n) {
    // The test never adds to position, so a huge n cannot wrap around. On failure position is left
    // unchanged.
    if (bytes.size() < position || bytes.size() - position < n)
        return false;
    std::memcpy(out, bytes.data() + position, n);
    position += n;
    return true;
}

} // namespace

SupportFileForm ClassifySupportFile(std::string_view bytes, std::u16string& header) {
    uint8_t raw[supportHeaderSize] = {};
    // A file shorter than the header is zero-padded, so a short or empty file yields a short or
    // empty header.
    std::memcpy(raw, bytes.data(), std::min(bytes.size(), supportHeaderSize));
    descramble(raw, supportHeaderSize, 0x5E);
    header.clear();
    for (size_t i = 0; i < supportHeaderSize / 2; ++i) {
        // Units are read as little-endian byte pairs, and the header ends at the first zero unit.
        const char16_t unit = char16_t(raw[2 * i] | raw[2 * i + 1] << 8);
        if (unit == 0)
            break;
        header += unit;
    }
    if (!holdsVersion(header))
        return SupportFileForm::Text;
    // Only the one accepted version opens as binary; any other version is foreign.
    return header == u"3.80.0.0" ? SupportFileForm::Binary : SupportFileForm::Foreign;
}

std::u16string ForeignVersionMessage(const std::u16string& header) {
    return LoadResourceString(ids::SupportFileOtherVersion) + u"\n" +
           LoadResourceString(ids::SupportFileUseVersion) + u" " + header + u" " +
           LoadResourceString(ids::SupportFileToOpen);
}

std::u16string DecodeTextSupportFile(std::string_view bytes) {
    std::u16string units = ParseSupportUnits(bytes);
    UnscrambleSupportText(units);
    return units;
}

bool HoldsSupportText(std::string_view bytes) {
    static constexpr std::u16string_view first = u"[Camera Manager]\n";
    // A line holds one unit at least: as many lines as the section has units are enough.
    size_t end = 0;
    for (size_t n = 0; n < first.size() && end < bytes.size(); ++n) {
        const size_t line = bytes.find('\n', end);
        end = line == std::string_view::npos ? bytes.size() : line + 1;
    }
    // Only this prefix is decoded, so a large file is not decoded in full. An empty file decodes
    // to nothing and fails the test.
    return DecodeTextSupportFile(bytes.substr(0, end)).compare(0, first.size(), first) == 0;
}

// Converts each line end to CR LF, encodes the text as UTF-8 and writes it to a new file with a
// random name in the temporary folder, readable and writable by the owner only.
bool WriteTemporaryProfile(const std::u16string& text, std::string& path) {
    std::u16string dos;
    dos.reserve(text.size() + text.size() / 8);
    for (char16_t c : text) {
        if (c == u'\n')
            dos += u'\r';
        dos += c;
    }
    const std::string bytes = win::toUtf8(dos);
    const std::string folder = win::temporaryFolder();
    std::random_device seed;
    std::mt19937_64 random(seed());
    int fd = -1;
    // O_EXCL makes an existing name fail with EEXIST, and only that error leads to another name,
    // for up to 50 tries. O_NOFOLLOW refuses a link at the last part of the path.
    for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "/support-%016llx.bin", (unsigned long long)random());
        path = folder + name;
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried. A write of zero bytes counts as a failure, so the loop
        // cannot run forever.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // A failed close also fails the call, and a failed file is removed. path keeps the last name
    // tried in every case.
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

std::u16string SupportFileIncompleteMessage(SupportFileCut cut) {
    // A Cameras cut, or any cut without its own section, names the camera section.
    unsigned section = ids::SupportSectionCamera;
    switch (cut) {
    case SupportFileCut::CameraCount:
        section = ids::SupportSectionCameraCount;
        break;
    case SupportFileCut::Drivers:
        section = ids::SupportSectionDrivers;
        break;
    case SupportFileCut::System:
        section = ids::SupportSectionSystem;
        break;
    case SupportFileCut::Adapters:
        section = ids::SupportSectionAdapters;
        break;
    case SupportFileCut::Controllers:
        section = ids::SupportSectionControllers;
        break;
    default:
        break;
    }
    std::u16string text = LoadResourceString(ids::SupportFileIncomplete);
    // Only the first "%s" is filled in.
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, LoadResourceString(section));
    return text;
}

BinarySupportFile ReadBinarySupportFile(std::string_view bytes) {
    BinarySupportFile file;
    // Every file holds both camera groups, the drivers, the system and the adapter count: one that
    // ends before any of them was cut there.
    auto cutIn = [&](SupportFileCut where) {
        file.incomplete = true;
        file.cut = where;
        return file;
    };
    // After the header come two camera groups, each a count followed by that many camera and info
    // records. Then come the drivers, the system block, an adapter count and the adapter records.
    size_t position = supportHeaderSize;
    for (size_t group = 0; group < 2; ++group) {
        int32_t count = 0;
        if (!take(bytes, position, &count, 4))
            return cutIn(SupportFileCut::Cameras);
        // A zero or negative count leaves the group absent and empty.
        if (count <= 0)
            continue;
        file.groupPresent[group] = true;
        for (int32_t n = 0; n < count; ++n) {
            // Only whole records: a count beyond the file's size ends the group (and the file).
            if (bytes.size() - std::min(bytes.size(), position) <
                supportCameraRecordSize + supportCamInfoRecordSize)
                return cutIn(SupportFileCut::Cameras);
            BinaryCamera camera;
            uint8_t record[supportCameraRecordSize];
            // The size test above guarantees both takes succeed.
            take(bytes, position, record, sizeof record);
            descramble(record, sizeof record, 0x1D);
            std::memcpy(static_cast<void*>(&camera.entry), record, sizeof record);
            take(bytes, position, camera.info.data(), camera.info.size());
            descramble(camera.info.data(), camera.info.size(), 0xC6);
            file.groups[group].push_back(camera);
        }
    }
    file.hasDrivers = take(bytes, position, file.drivers.data(), file.drivers.size());
    if (!file.hasDrivers)
        return cutIn(SupportFileCut::Drivers);
    descramble(file.drivers.data(), file.drivers.size(), 0x48);
    file.hasSystem = take(bytes, position, file.system.data(), file.system.size());
    if (!file.hasSystem)
        return cutIn(SupportFileCut::System);
    descramble(file.system.data(), file.system.size(), 0xE9);
    uint8_t count[4];
    if (!take(bytes, position, count, 4))
        return cutIn(SupportFileCut::Adapters);
    descramble(count, 2, 0x27);
    // The count is read in little-endian order.
    const int32_t adapters = int32_t(uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 |
                                     uint32_t(count[3]) << 24);
    for (int32_t n = 0; n < adapters; ++n) {
        std::array<uint8_t, supportAdapterRecordSize> record;
        if (!take(bytes, position, record.data(), record.size())) {
            // A count beyond the records ends at the file's end; part of a record is a cut.
            if (position < bytes.size())
                return cutIn(SupportFileCut::Adapters);
            break;
        }
        descramble(record.data(), record.size(), 0x27);
        file.adapters.push_back(record);
    }
    return file;
}
