/*
 * Manages the virtual COM port that links one camera to this computer, plus a broadcast port read
 * from the registry once, at construction. flags_ tracks ports 1 to 256 as Free, Used or Claimed,
 * filled by scanning the system port database. UpdateComPortState derives one of three states from
 * the camera's offset and the devices present, and sets the controls from it. Commands that change
 * the port store run through changeStore, which holds the messages from say and shows them
 * afterwards. A camera offset maps to port 100 + offset, so offset 0 is COM100.
 */
#include "camera_manager/diagnostics/records/ComPortPanel.h"

#include "camera_manager/core/records/CameraEntryBuilder.h"
#include "camera_manager/core/records/CameraInterfaceLibrary.h"
#include "camera_manager/core/records/StoreMessages.h"
#include "camera_manager/res/StringIds.h"
#include "platform/win/Registry.h"
#include "platform/win/ResourceStrings.h"
#include "platform/win/WideText.h"

#include <cstring>

namespace {

std::u16string number(uint32_t value) {
    return win::fromUtf8(std::to_string(value));
}

bool startsWith(const std::u16string& text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

} // namespace

// Returns 255 when the text is absent, has no leading digits, or reads as 0 or above
// COMDB_MAX_PORTS. For example, "  12abc" gives 12 and "0" gives 255.
uint32_t ParseBroadcastComport(const std::optional<std::u16string>& text) {
    constexpr uint32_t fallback = 255;
    if (!text)
        return fallback;
    // Read as a decimal number the way the system's wide-to-number conversion does: leading
    // blanks, digits up to the first other character.
    size_t i = 0;
    while (i < text->size() && ((*text)[i] == u' ' || (*text)[i] == u'\t'))
        ++i;
    uint64_t value = 0;
    bool digits = false;
    // Reading stops once the value passes COMDB_MAX_PORTS, so a long run of digits cannot
    // overflow; such a value ends above the limit and gets the fallback.
    for (; i < text->size() && (*text)[i] >= u'0' && (*text)[i] <= u'9' && value <= COMDB_MAX_PORTS; ++i) {
        value = value * 10 + ((*text)[i] - u'0');
        digits = true;
    }
    if (!digits || value < 1 || value > COMDB_MAX_PORTS)
        return fallback;
    return static_cast<uint32_t>(value);
}

uint32_t ReadBroadcastComport() {
    HKEY key = nullptr;
    // A missing key, a missing value or a value that is not a string type all give the fallback.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Services\\zeko\\Parameters", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return ParseBroadcastComport(std::nullopt);
    char16_t buffer[255] = {};
    DWORD size = sizeof buffer - sizeof(char16_t); // keeps a terminating zero
    DWORD type = 0;
    LONG result =
        RegQueryValueExW(key, u"BroadcastComport", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return ParseBroadcastComport(std::nullopt);
    return ParseBroadcastComport(win::fromBuffer(buffer));
}

std::optional<std::array<uint8_t, 6>> ParseMacAddress(const std::u16string& text) {
    return ParseMacText(text, u'-');
}

// Puts kind 1 in bytes 0–3 and the offset in bytes 4–5, in the machine's byte order. The rest of
// the record stays zero.
std::array<uint8_t, comportRecordSize> BuildComportRecord(int16_t offset) {
    std::array<uint8_t, comportRecordSize> record{};
    const uint32_t kind = 1;
    std::memcpy(record.data(), &kind, sizeof kind);
    std::memcpy(record.data() + 4, &offset, sizeof offset);
    return record;
}

// For example, port 7 gives the base id followed by " (COM7)", the same form InstallVirtualComPort
// writes into a new device.
std::u16string VirtualComPortHardwareId(uint32_t port) {
    return std::u16string(virtualComPortHardwareId) + u" (COM" + number(port) + u")";
}

// Offsets below -99 would map to port 0 or less, so they find nothing. The id match ignores case.
std::optional<win::PortDevice> FindVirtualComPortDevice(int offset) {
    if (offset + 100 < 1)
        return std::nullopt;
    const std::u16string wanted = VirtualComPortHardwareId(static_cast<uint32_t>(100 + offset));
    for (const win::PortDevice& device : win::listPortDevices())
        if (win::equalNoCase(device.hardwareId, wanted))
            return device;
    return std::nullopt;
}

bool RemoveVirtualComPortDevice(int offset) {
    std::optional<win::PortDevice> device = FindVirtualComPortDevice(offset);
    return device && win::removePortDevice(device->instance);
}

// Matches on the literal hardware-id prefix followed by " (COM". Returns the port numbers of only
// the devices actually removed, for the caller to release in the database.
std::vector<uint32_t> RemoveAllVirtualComPortDevices() {
    std::vector<uint32_t> removed;
    for (const win::PortDevice& device : win::listPortDevices())
        if (startsWith(device.hardwareId, u"ZekoComport (COM") && win::removePortDevice(device.instance))
            removed.push_back(device.port);
    return removed;
}

// Counts runs of equal hardware ids among devices whose id starts with the base id, so only
// adjacent duplicates collapse. Ids A, A, B count 2, while A, B, A count 3. broadcastFound reports
// whether any of them carries the broadcast port's id.
int CountVirtualComPortDevices(uint32_t broadcastPort, bool& broadcastFound) {
    broadcastFound = false;
    int count = 0;
    std::u16string previous;
    const std::u16string broadcastId = VirtualComPortHardwareId(broadcastPort);
    for (const win::PortDevice& device : win::listPortDevices()) {
        if (!startsWith(device.hardwareId, virtualComPortHardwareId))
            continue;
        if (count == 0 || device.hardwareId != previous)
            ++count;
        previous = device.hardwareId;
        broadcastFound = broadcastFound || device.hardwareId == broadcastId;
    }
    return count;
}

// Installs a device, takes the "(COMn)" tail of the friendly name it was given, and writes base id
// + space + tail as its hardware id, the form VirtualComPortHardwareId builds. A name ending
// "(COM7)" yields port 7. Returns false when the install fails, no "(COM" is found, the id change
// fails, or no digits follow; rebootNeeded is reset to false at the start.
bool InstallVirtualComPort(bool& rebootNeeded, uint32_t* installedPort) {
    rebootNeeded = false;
    std::optional<win::PortDevice> device = win::installPortDevice(virtualComPortHardwareId);
    if (!device)
        return false;
    size_t open = device->friendlyName.find(u"(COM");
    if (open == std::u16string::npos)
        return false;
    std::u16string tail = device->friendlyName.substr(open);
    if (!win::setPortDeviceHardwareId(device->instance,
                                      std::u16string(virtualComPortHardwareId) + u" " + tail))
        return false;
    // "(COMn)" without "(COM" and ")" read as a decimal number.
    uint32_t port = 0;
    // Index 4 is the first character after "(COM". The loop stops once the value passes
    // COMDB_MAX_PORTS, which keeps it bounded.
    for (size_t i = 4; i < tail.size() && tail[i] >= u'0' && tail[i] <= u'9' && port <= COMDB_MAX_PORTS; ++i)
        port = port * 10 + (tail[i] - u'0');
    if (installedPort)
        *installedPort = port;
    return port != 0;
}

ComPortPanel::ComPortPanel(ComPortCamera& camera, ComPortUi& ui)
    : camera_(camera), ui_(ui), broadcastPort_(ReadBroadcastComport()) {}

// Claimed numbers count as used, as Used ones do. Numbers outside 1–256 never count as used.
bool ComPortPanel::isUsed(uint32_t port) const {
    return port >= 1 && port <= 256 && flags_[port - 1] != Free;
}

std::u16string ComPortPanel::text(unsigned stringId) const {
    return LoadResourceString(stringId);
}

std::u16string ComPortPanel::buttonText(unsigned stringId, uint32_t port) const {
    return text(stringId) + u" (COM" + number(port) + u")";
}

// Marks every number Used, then claims free numbers one at a time and marks each Free. This stops
// when the database reports none left, hands out a number above 256 (given back at once), or
// reaches 256. Every number claimed here is then released, so the database ends as it began and
// flags_ shows which of 1–256 were free.
LONG ComPortPanel::ScanComPortDatabase(HCOMDB database) {
    // 512 claims and releases, saved once (if at all): each save waits for the disk.
    const win::PortStoreBatch batch;
    flags_.fill(Used);
    LONG result = ERROR_SUCCESS;
    for (;;) {
        DWORD port = 0;
        result = ComDBClaimNextFreePort(database, &port);
        if (result != ERROR_SUCCESS)
            break;
        if (port > 256) {
            ComDBReleasePort(database, port);
            break;
        }
        flags_[port - 1] = Free;
        if (port == 256)
            break;
    }
    for (uint32_t port = 1; port <= 256; ++port)
        if (flags_[port - 1] == Free)
            ComDBReleasePort(database, port);
    // A store that can be read but not written (a read-only folder, a full disk) refuses every
    // claim: what it holds is read instead, so that no free number is shown as used.
    // One that cannot be read at all (a folder in its place) holds no claim.
    if (result != ERROR_SUCCESS && result != ERROR_NO_MORE_FREE_PORTS) {
        const std::optional<std::set<uint32_t>> claimed = win::claimedPorts();
        for (uint32_t port = 1; port <= 256; ++port)
            flags_[port - 1] = claimed && claimed->count(port) ? Used : Free;
        result = ERROR_SUCCESS;
    }
    return result;
}

// flags_ is reset to all Free and the list emptied before the database is opened. If opening
// fails, the list stays empty with selection -1, which UpdateComPortState treats as having no port
// to act on.
void ComPortPanel::FillComPortCombo() {
    controls_.comboItems.clear();
    controls_.comboSelection = -1;
    flags_.fill(Free);
    HCOMDB database = HCOMDB_INVALID_HANDLE_VALUE;
    if (ComDBOpen(&database) != ERROR_SUCCESS || database == HCOMDB_INVALID_HANDLE_VALUE)
        return;
    ScanComPortDatabase(database);
    for (uint32_t port = 1; port <= 256; ++port) {
        // The broadcast port gets its own label in place of the used marker.
        std::u16string item = u"COM" + number(port);
        if (port == broadcastPort_)
            item += u" (Broadcast)";
        else if (isUsed(port))
            item += u" (" + text(ids::PortUsed) + u")";
        controls_.comboItems.push_back(item);
    }
    ComDBClose(database);
    // Index 99 is COM100, the port of offset 0.
    controls_.comboSelection = 99;
    // A store set aside or found to be no file on the way is named once.
    for (const win::UnreadableFile& file : win::TakeUnreadableFiles())
        ui_.ShowMessage(UnreadableFileMessage(file), ComPortUi::Icon::Error);
}

// While a changeStore action runs, messages are held so the store's save failure can take their
// place.
void ComPortPanel::say(const std::u16string& message, ComPortUi::Icon icon) {
    if (collecting_)
        said_.push_back({message, icon});
    else
        ui_.ShowMessage(message, icon);
}

template <typename Action> void ComPortPanel::changeStore(Action action) {
    // Discards any failure left by earlier work, so only a failure from this action is reported.
    win::takePortStoreFailure();
    collecting_ = true;
    said_.clear();
    action();
    collecting_ = false;
    // When the store could not be saved, its reason is the one failure to tell: the "not
    // installed" or "used by another application" that follows from it would not be true. What
    // did succeed (in the camera) is still said.
    const std::optional<win::PortStoreFailure> failure = win::takePortStoreFailure();
    if (failure)
        ui_.ShowMessage(PortStoreFailureMessage(*failure), ComPortUi::Icon::Error);
    // After a failure, only information messages are still shown.
    for (const auto& [message, icon] : said_)
        if (!failure || icon == ComPortUi::Icon::Information)
            ui_.ShowMessage(message, icon);
    said_.clear();
}

// State 1 means a device exists for the camera's port. State 2 means the camera holds a nonzero
// offset with no matching device; install is offered only when 100 + offset lies in 1–256, so
// offset 160 gives 260 and the invalid-port status. State 3 means offset 0, and the port comes
// from the combo selection.
void ComPortPanel::UpdateComPortState() {
    const int offset = camera_.offset;
    connected_ = FindVirtualComPortDevice(offset).has_value();
    ComPortControls& c = controls_;
    if (connected_) {
        comState_ = 1;
        selectedPort_ = static_cast<uint32_t>(100 + offset);
        c.labelEnabled = c.comboEnabled = c.installEnabled = c.saveEnabled = false;
        c.deleteEnabled = c.sendReceiveEnabled = true;
        c.deleteText = buttonText(ids::DeleteComPort, selectedPort_);
        c.status = text(ids::ComPortConnected);
    } else if (offset != 0) {
        comState_ = 2;
        const int port = 100 + offset;
        selectedPort_ = static_cast<uint32_t>(port);
        c.labelEnabled = c.comboEnabled = c.saveEnabled = c.sendReceiveEnabled = false;
        c.deleteEnabled = true;
        c.deleteText = buttonText(ids::DeleteComPortInCamera, selectedPort_);
        const bool valid = port >= 1 && port <= 256;
        c.installEnabled = valid;
        c.status = text(valid ? ids::ComPortMissingOnComputer : ids::InvalidComPortInCamera);
    } else {
        comState_ = 3;
        // With no list the selection is -1, which gives port 0, and the check below then disables
        // every action.
        selectedPort_ = static_cast<uint32_t>(c.comboSelection + 1);
        c.labelEnabled = c.comboEnabled = c.saveEnabled = true;
        c.sendReceiveEnabled = false;
        c.deleteText = buttonText(ids::DeleteComPortOnComputer, selectedPort_);
        c.status = text(ids::ComPortDefault);
        const bool used = isUsed(selectedPort_);
        c.deleteEnabled = used;
        c.installEnabled = !used;
        // Without a port list there is no valid number to act on.
        if (selectedPort_ < 1 || selectedPort_ > 256)
            c.installEnabled = c.saveEnabled = c.deleteEnabled = false;
    }
    // Moves the combo onto the port in force; in states 1 and 2 that is the camera's port.
    if (!c.comboItems.empty() && selectedPort_ >= 1 && selectedPort_ <= c.comboItems.size())
        c.comboSelection = static_cast<int>(selectedPort_) - 1;
    c.installText = buttonText(ids::InstallComPort, selectedPort_);
    c.saveText = buttonText(ids::SaveComPort, selectedPort_);
}

void ComPortPanel::OnComPortSelChange(int item) {
    if (item < 0 || item >= static_cast<int>(controls_.comboItems.size()))
        return;
    const uint32_t port = static_cast<uint32_t>(item) + 1;
    // The broadcast port cannot be chosen: the selection snaps back to the current port and
    // nothing else changes.
    if (port == broadcastPort_) {
        controls_.comboSelection = static_cast<int>(selectedPort_) - 1;
        return;
    }
    controls_.comboSelection = item;
    controls_.installEnabled = !isUsed(port);
    // deleteEnabled follows the selection only in state 3.
    if (comState_ == 3)
        controls_.deleteEnabled = isUsed(port);
    selectedPort_ = port;
    controls_.installText = buttonText(ids::InstallComPort, port);
    controls_.saveText = buttonText(ids::SaveComPort, port);
    if (comState_ == 3)
        controls_.deleteText = buttonText(ids::DeleteComPortOnComputer, port);
    else if (comState_ == 1)
        controls_.deleteText = buttonText(ids::DeleteComPort, port);
}

// Claims each number below port that flags_ shows as Free and marks it Claimed, which leaves port
// as the lowest free number for the next device install. Used numbers are skipped.
void ComPortPanel::claimFreeBelow(HCOMDB database, uint32_t port) {
    for (uint32_t n = 1; n < port && n <= 256; ++n)
        if (flags_[n - 1] == Free && ComDBClaimPort(database, n, FALSE, nullptr) == ERROR_SUCCESS)
            flags_[n - 1] = Claimed;
}

// Gives back only the numbers that claimFreeBelow marked Claimed, and marks them Free again.
void ComPortPanel::releaseClaimed(HCOMDB database) {
    for (uint32_t n = 1; n <= 256; ++n)
        if (flags_[n - 1] == Claimed) {
            ComDBReleasePort(database, n);
            flags_[n - 1] = Free;
        }
}

// A device installed under any number other than the broadcast one is removed again, and the
// install counts as failed. The message puts the broadcast number between its start and end texts.
bool ComPortPanel::InstallBroadcastComPort() {
    bool reboot = false;
    uint32_t port = 0;
    bool ok = InstallVirtualComPort(reboot, &port);
    if (ok && port != broadcastPort_) {
        // The device did not get the broadcast number: it would never be found again.
        if (std::optional<win::PortDevice> wrong = FindVirtualComPortDevice(static_cast<int>(port) - 100))
            win::removePortDevice(wrong->instance);
        ok = false;
    }
    const bool success = ok && !reboot;
    say(text(success ? ids::BroadcastInstalledStart : ids::BroadcastFailedStart) + number(broadcastPort_) +
            text(success ? ids::BroadcastInstalledEnd : ids::BroadcastFailedEnd),
        success ? ComPortUi::Icon::Information : ComPortUi::Icon::Error);
    return success;
}

// Uses the same check as the broadcast install, but against selectedPort_.
bool ComPortPanel::InstallSelectedComPort() {
    bool reboot = false;
    uint32_t port = 0;
    bool ok = InstallVirtualComPort(reboot, &port);
    if (ok && port != selectedPort_) {
        if (std::optional<win::PortDevice> wrong = FindVirtualComPortDevice(static_cast<int>(port) - 100))
            win::removePortDevice(wrong->instance);
        ok = false;
    }
    const bool success = ok && !reboot;
    say(text(success ? ids::ComPortInstalled : ids::ComPortNotInstalled),
        success ? ComPortUi::Icon::Information : ComPortUi::Icon::Error);
    return success;
}

void ComPortPanel::OnInstallComPort() {
    changeStore([this] { installComPort(); });
}

// Runs inside changeStore through OnInstallComPort, so its messages are held until the store has
// been saved.
void ComPortPanel::installComPort() {
    const uint32_t wanted = selectedPort_;
    HCOMDB database = HCOMDB_INVALID_HANDLE_VALUE;
    // The numbers claimed below the wanted one (up to 254 of them) are saved with the device,
    // not each on its own: else the install keeps the program from its ends for as long as a
    // busy disk takes to sync the store a thousand times.
    std::optional<win::PortStoreBatch> batch(std::in_place);
    if (ComDBOpen(&database) == ERROR_SUCCESS && database != HCOMDB_INVALID_HANDLE_VALUE) {
        // Another program may have changed the database since the list was filled.
        ScanComPortDatabase(database);
        // When the broadcast device is missing, it is installed first, with the free numbers below
        // it claimed so it lands on its own number.
        if (!FindVirtualComPortDevice(static_cast<int>(broadcastPort_) - 100)) {
            if (!isUsed(broadcastPort_)) {
                if (broadcastPort_ >= 2)
                    claimFreeBelow(database, broadcastPort_);
                InstallBroadcastComPort();
                // Marked Used whatever the outcome, so releaseClaimed leaves it alone and the
                // later claimFreeBelow does not claim it.
                flags_[broadcastPort_ - 1] = Used;
                releaseClaimed(database);
            } else {
                say(text(ids::BroadcastFailedStart) + number(broadcastPort_) + text(ids::BroadcastFailedEnd),
                    ComPortUi::Icon::Error);
            }
        }
        // The wanted number is checked again against the fresh scan. If it was taken in the
        // meantime, the not-installed message is shown instead.
        if (wanted >= 1 && wanted <= 256 && !isUsed(wanted)) {
            claimFreeBelow(database, wanted);
            selectedPort_ = wanted;
            InstallSelectedComPort();
            releaseClaimed(database);
        } else {
            say(text(ids::ComPortNotInstalled), ComPortUi::Icon::Error);
        }
        ComDBClose(database);
    }
    batch.reset(); // before any message is shown
    FillComPortCombo();
    // The refill resets the selection to COM100, so the wanted port is put back here.
    if (!controls_.comboItems.empty() && wanted >= 1 && wanted <= 256)
        controls_.comboSelection = static_cast<int>(wanted) - 1;
    UpdateComPortState();
}

// Fails without contacting the camera when its address does not parse. The record is addressed
// with the camera's current offset, and a zero return counts as success.
bool ComPortPanel::SendComportRecord(int16_t newOffset) {
    std::optional<std::array<uint8_t, 6>> mac = ParseMacAddress(camera_.mac);
    if (!mac)
        return false; // no address to send to
    std::array<uint8_t, comportRecordSize> record = BuildComportRecord(newOffset);
    return ZekoApi::zk_SetComportConfig(mac->data(), static_cast<uint16_t>(camera_.offset), record.data(),
                                        comportRecordSize, 0) == 0;
}

void ComPortPanel::SaveComPortInCamera() {
    // For example, COM103 gives offset 3 and COM100 gives 0. The camera's offset changes only when
    // the send succeeds.
    const int16_t offset = static_cast<int16_t>(static_cast<int>(selectedPort_) - 100);
    if (SendComportRecord(offset)) {
        camera_.offset = offset;
        say(text(ids::ComPortSavedInCamera), ComPortUi::Icon::Information);
    } else {
        say(text(ids::ComPortNotSavedInCamera), ComPortUi::Icon::Error);
    }
}

// Sending offset 0 clears the camera's port. The success message appears only if the camera had a
// port before.
void ComPortPanel::DeleteComPortInCamera() {
    if (SendComportRecord(0)) {
        if (camera_.offset != 0)
            say(text(ids::ComPortDeletedInCamera), ComPortUi::Icon::Information);
        camera_.offset = 0;
    } else {
        say(text(ids::ComPortNotDeletedInCamera), ComPortUi::Icon::Error);
    }
}

void ComPortPanel::DeleteComPortOnComputer() {
    if (!RemoveVirtualComPortDevice(static_cast<int>(selectedPort_) - 100)) {
        say(text(ids::ComPortNotDeletedOnComputer), ComPortUi::Icon::Error);
        return;
    }
    say(text(ids::ComPortDeletedOnComputer), ComPortUi::Icon::Information);
    bool broadcastFound = false;
    // When the only virtual device id left is the broadcast one, that device is removed as well.
    if (CountVirtualComPortDevices(broadcastPort_, broadcastFound) == 1 && broadcastFound)
        RemoveVirtualComPortDevice(static_cast<int>(broadcastPort_) - 100);
}

// Runs outside changeStore, so its message shows at once. The starter firmware must be newer than
// starterFirmwareWithComPort; an equal version is refused.
void ComPortPanel::OnSaveComPort() {
    if (camera_.starterFirmware > starterFirmwareWithComPort) {
        SaveComPortInCamera();
        UpdateComPortState();
    } else {
        say(text(ids::OldStarterFirmware), ComPortUi::Icon::Error);
    }
}

void ComPortPanel::OnDeleteComPort() {
    changeStore([this] { deleteComPort(); });
}

// State 1 removes the device and clears the camera, state 2 only clears the camera, and any other
// state removes the device of the selected port. The list and controls are rebuilt afterwards in
// every case.
void ComPortPanel::deleteComPort() {
    switch (comState_) {
    case 1:
        DeleteComPortOnComputer();
        DeleteComPortInCamera();
        break;
    case 2:
        if (camera_.starterFirmware > starterFirmwareWithComPort)
            DeleteComPortInCamera();
        else
            say(text(ids::OldStarterFirmware), ComPortUi::Icon::Error);
        break;
    default:
        DeleteComPortOnComputer();
        break;
    }
    FillComPortCombo();
    UpdateComPortState();
}

void ComPortPanel::OnDeleteAllVirtualComPorts() {
    changeStore([this] { deleteAllVirtualComPorts(); });
}

void ComPortPanel::deleteAllVirtualComPorts() {
    HCOMDB database = HCOMDB_INVALID_HANDLE_VALUE;
    // If the database cannot be opened, no device is removed, but the list and state are still
    // refreshed.
    if (ComDBOpen(&database) == ERROR_SUCCESS && database != HCOMDB_INVALID_HANDLE_VALUE) {
        // Only the numbers of the removed devices; other devices keep their reservations.
        for (uint32_t port : RemoveAllVirtualComPortDevices())
            ComDBReleasePort(database, port);
        ComDBClose(database);
    }
    FillComPortCombo();
    UpdateComPortState();
}
