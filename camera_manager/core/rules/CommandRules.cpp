/*
 * Implements the window-free decisions of CommandRules: sort clicks, firmware upload timing, path
 * bytes and file checks, the East-Asian language group check, and the driver check at start. The
 * registry and file helpers only read, except ReadDriverCheckInputs, which deletes the FirstStart
 * key once it has seen it.
 */
#include "camera_manager/core/rules/CommandRules.h"

#include "camera_manager/core/records/BoundedText.h"
#include "camera_manager/core/records/ManagerStartup.h"
#include "camera_manager/core/records/StoreMessages.h"
#include "camera_manager/res/StringIds.h"
#include "platform/win/Registry.h"
#include "platform/win/ResourceStrings.h"

#include <algorithm>
#include <cerrno>

namespace CommandRules {

SortSettings ClickSortColumn(SortSettings current, int column) {
    current.ascending = !current.ascending;
    current.column = column;
    return current;
}

double FirmwareExpectedSeconds(int8_t deviceType, std::optional<uint64_t> fileSize) {
    if (!fileSize)
        return starterFirmwareLoadSeconds;
    const double size = static_cast<double>(*fileSize);
    // Example: 388684 bytes for another device type gives 14 s; 569858 bytes for type -127 gives
    // 15 s; 1000 bytes gives about 0.04 s, raised to 1 below.
    const double seconds =
        deviceType == -127 || deviceType == -124 ? size * 15.0 / 569858.0 : size * 14.0 / 388684.0;
    // Small and empty files would give 0 s, and the progress would divide by it.
    return std::max(1.0, seconds);
}

double FirmwareTimeLimitSeconds(double expectedSeconds) {
    // Example: 14 s expected gives max(28, 25) = 28 s; 1 s expected gives 25 s.
    return std::max(2 * expectedSeconds, starterFirmwareLoadSeconds);
}

bool FirmwarePathBytes(const std::u16string& path, std::string& bytes) {
    bool lossless = false;
    bytes = WideToMultiByte(path, &lossless);
    // A NUL would cut the path short once the library reads it as a C string.
    return lossless && bytes.find('\0') == std::string::npos;
}

std::u16string FirmwareFileProblem(const std::string& utf8Path, uint64_t& size) {
    const StoreFileRead kind = readableFileSize(utf8Path, size);
    if (kind != StoreFileRead::Read)
        return FileReadCause(kind, errno);
    return size == 0 ? LoadResourceString(ids::FileIsEmpty) : std::u16string();
}

bool NeedsLanguageGroupCheck(int languageIndex) {
    return languageIndex >= 10 && languageIndex <= 12;
}

bool EastAsianLanguageGroupsInstalled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\NLs\\Language Groups", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool installed = true;
    for (const char16_t* name : {u"7", u"8", u"9"}) {
        WCHAR value[8] = {};
        // One WCHAR less than the buffer, so the zero-filled array always keeps a terminator for
        // the std::u16string built below.
        DWORD size = sizeof value - sizeof(WCHAR);
        DWORD type = 0;
        // Any missing value, a type other than REG_SZ, or text other than "1" makes the result
        // false, while the loop still goes on to close the key.
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ || std::u16string(value) != u"1")
            installed = false;
    }
    RegCloseKey(key);
    return installed;
}

DriverCheck DecideDriverCheck(bool usb, bool eth, bool setupEth, bool firstStart) {
    DriverCheck check;
    // Example: usb and eth missing gives NoDriverInstalled; usb present and eth missing gives a
    // message only when the setup installed ETH; both present gives no message and opens the
    // network service only on the first start after an ETH setup.
    if (!usb)
        check.message = eth ? ids::OnlyEthDriverInstalled : ids::NoDriverInstalled;
    else if (!eth)
        check.message = setupEth ? ids::EthDriverFileMissing : 0;
    else
        check.openNetworkService = setupEth && firstStart;
    return check;
}

DriverCheckInputs ReadDriverCheckInputs() {
    DriverCheckInputs in;
    WCHAR version[40];
    const std::u16string drivers = u"system32/drivers/";
    // Only whether a version was found is kept; the version text in the buffer is thrown away.
    in.usb = GetWindowsFileVersionString(drivers + LoadResourceString(ids::FileUsbDriver), version,
                                         sizeof version);
    in.eth = GetWindowsFileVersionString(drivers + LoadResourceString(ids::FileEthDriver), version,
                                         sizeof version);

    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Marvek\\Zeko\\Setup", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        // A missing key or value, or one of another type, leaves setupEth false.
        DWORD value = 0, size = sizeof value, type = 0;
        in.setupEth = RegQueryValueExW(key, u"ETH", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_DWORD && value == 1;
        RegCloseKey(key);
    }
    const std::u16string firstStart = std::u16string(managerRegistryKey) + u"\\FirstStart";
    if (RegOpenKeyExW(HKEY_CURRENT_USER, firstStart.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        in.firstStart = true;
        // Deleted as soon as it is found, so only this start counts as the first.
        RegDeleteKeyW(HKEY_CURRENT_USER, firstStart.c_str());
    }
    return in;
}

} // namespace CommandRules
