/*
 * Tests for the COM port panel. The first tests cover the pure helpers: the broadcast port value,
 * MAC address parsing and the comport record bytes. The fixture builds a ComPortPanel over one
 * simulated camera and a recording UI. Tests drive its selection, install, save and delete
 * handlers, then check the control state, the messages shown, the port database and the port
 * device list. The combo index is the port number minus one, and the port is 100 plus the camera
 * offset. Later tests fork children that run the panel as an unprivileged user or on a full
 * private tmpfs, each reporting only through its exit code.
 */
#include "camera_manager/diagnostics/records/ComPortPanel.h"
#include "ManagerTestSupport.h"
#include "camera_manager/core/records/StoreMessages.h"
#include "camera_manager/res/StringIds.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/ResourceStrings.h"
#include "platform/win/WideText.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <pty.h>
#include <unistd.h>

namespace {

// Keeps every message the panel shows, with its icon, in the order shown, so tests can count them
// and compare each one; last() gives an empty string when nothing was shown.
struct RecordingUi : ComPortUi {
    std::vector<std::pair<std::u16string, Icon>> messages;
    void ShowMessage(const std::u16string& text, Icon icon) override { messages.emplace_back(text, icon); }
    std::u16string last() const { return messages.empty() ? u"" : messages.back().first; }
};

// Expectations go through the string table, so they follow its text rather than literals.
std::u16string text(unsigned id) {
    return LoadResourceString(id);
}

// Port numbers in the order listPortDevices returns them; tests compare against {255, n}, with the
// broadcast device listed first.
std::vector<uint32_t> devicePorts() {
    std::vector<uint32_t> ports;
    for (const win::PortDevice& device : win::listPortDevices())
        ports.push_back(device.port);
    return ports;
}

// Probes by claiming the port without forcing it: success means nobody held it, and the claim is
// released at once so the probe leaves the database as it found it.
bool portFree(uint32_t port) {
    HCOMDB db = nullptr;
    ComDBOpen(&db);
    bool free = ComDBClaimPort(db, port, FALSE, nullptr) == ERROR_SUCCESS;
    if (free)
        ComDBReleasePort(db, port);
    ComDBClose(db);
    return free;
}

// The saves of the port store that the watch saw (each is made under a name of its own).
int storeSaves(int watch) {
    int saves = 0;
    // Aligned for inotify_event so the cast at each record start is aligned; the watch is
    // non-blocking, so read fails once the queue is drained and the loop ends.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t size; (size = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Counts create events whose name starts with the 18 characters "zeko_ports.txt.tmp";
            // events with no name (len 0) add nothing.
            saves += event->len && std::string_view(event->name).substr(0, 18) == "zeko_ports.txt.tmp";
            // Each record is the fixed header plus len bytes of name, so this steps to the next
            // record.
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return saves;
}

// Claims a port as another program would; a failed ASSERT_EQ returns from this helper only, and
// the calling test goes on.
void claim(uint32_t port) {
    HCOMDB db = nullptr;
    ComDBOpen(&db);
    ASSERT_EQ(ComDBClaimPort(db, port, FALSE, nullptr), ERROR_SUCCESS);
    ComDBClose(db);
}

// Accepted are 1 to 256, surrounding spaces allowed; absent, empty, zero, above range, overflowing
// or prefixed text all give 255.
TEST(ComPortValuesTest, BroadcastPortIsANumberFrom1To256Else255) {
    EXPECT_EQ(ParseBroadcastComport(std::nullopt), 255u);
    EXPECT_EQ(ParseBroadcastComport(u"12"), 12u);
    EXPECT_EQ(ParseBroadcastComport(u" 7 "), 7u);
    EXPECT_EQ(ParseBroadcastComport(u"256"), 256u);
    EXPECT_EQ(ParseBroadcastComport(u"257"), 255u);
    EXPECT_EQ(ParseBroadcastComport(u"99999999999"), 255u);
    EXPECT_EQ(ParseBroadcastComport(u"0"), 255u);
    EXPECT_EQ(ParseBroadcastComport(u"COM3"), 255u);
    EXPECT_EQ(ParseBroadcastComport(u""), 255u);
}

// Dash-separated pairs in either case, with trailing text ignored; colons are rejected.
TEST(ComPortValuesTest, MacPatternAndRecordBytes) {
    auto mac = ParseMacAddress(u"00-30-5a-0B-cd-EF trailing");
    ASSERT_TRUE(mac);
    EXPECT_EQ(*mac, (std::array<uint8_t, 6>{0x00, 0x30, 0x5a, 0x0b, 0xcd, 0xef}));
    EXPECT_FALSE(ParseMacAddress(u"Transfer failed"));
    EXPECT_FALSE(ParseMacAddress(u"00:30:5a:0b:cd:ef"));
    // Offset -99 as a little-endian 16-bit value is 0xff9d, so byte 4 is 0x9d and byte 5 is 0xff;
    // byte 0 is 1 and every other byte is zero.
    auto record = BuildComportRecord(-99);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1] | record[2] | record[3], 0);
    EXPECT_EQ(record[4], 0x9d);
    EXPECT_EQ(record[5], 0xff);
    for (size_t i = 6; i < record.size(); ++i)
        EXPECT_EQ(record[i], 0) << i;
}

class ComPortPanelTest : public cmtest::ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        // camera_ below mirrors this camera's mac and starter firmware, and the cleared journal
        // makes each test's call counts start at zero.
        useCameras("[camera]\ndevice_id = 1000\nserial = S1000\nsensor = ZK5240-M\nmac = 02-00-00-00-00-01\n"
                   "starter_fw = 0x1000021\n");
        camera_.mac = u"02-00-00-00-00-01";
        camera_.starterFirmware = 0x1000021;
        zksim_JournalClear();
    }
    // The combo is filled before the state is computed; every test reads controls only after both.
    ComPortPanel open() {
        ComPortPanel panel(camera_, ui_);
        panel.FillComPortCombo();
        panel.UpdateComPortState();
        return panel;
    }
    // Writes BroadcastComport as REG_SZ; the size is in bytes and includes the UTF-16 terminator,
    // (size + 1) * 2.
    void setBroadcast(const char16_t* value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                  u"SYSTEM\\CurrentControlSet\\Services\\zeko\\Parameters", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        std::u16string text(value);
        RegSetValueExW(key, u"BroadcastComport", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * 2));
        RegCloseKey(key);
    }
    ComPortCamera camera_;
    RecordingUi ui_;
};

TEST_F(ComPortPanelTest, FirstInstallAddsTheBroadcastPortThenTheChosenOne) {
    ComPortPanel panel = open();
    // Fresh store, offset 0: the combo holds COM1 to COM256, index 254 is COM255 marked as
    // broadcast, and index 99 (COM100 = 100 + 0) is selected.
    EXPECT_EQ(panel.comState(), 3);
    EXPECT_EQ(panel.broadcastPort(), 255u);
    ASSERT_EQ(panel.controls().comboItems.size(), 256u);
    EXPECT_EQ(panel.controls().comboItems[254], u"COM255 (Broadcast)");
    EXPECT_EQ(panel.controls().comboSelection, 99);
    EXPECT_EQ(panel.controls().status, text(ids::ComPortDefault));
    EXPECT_TRUE(panel.controls().installEnabled);
    EXPECT_FALSE(panel.controls().deleteEnabled);

    // Index 4 is COM5, which the install button then names.
    panel.OnComPortSelChange(4);
    EXPECT_EQ(panel.controls().installText, text(ids::InstallComPort) + u" (COM5)");
    // Each save is synced to the disk, which a busy disk makes slow, and the program cannot end
    // meanwhile: the two devices are saved, not each of the numbers claimed below them.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Each save creates a temporary file in the store folder, so counting IN_CREATE events counts
    // saves.
    ASSERT_GE(::inotify_add_watch(watch, win::RegistryStore::folder().c_str(), IN_CREATE), 0);
    panel.OnInstallComPort();
    EXPECT_LE(storeSaves(watch), 5);
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].first,
              u"The broadcast COM port (COM255) was successfully installed on the computer system");
    EXPECT_EQ(ui_.messages[1].first, text(ids::ComPortInstalled));
    // The broadcast device is installed first; ports 1 to 4 stay free, so no claims made below the
    // chosen number are left behind.
    EXPECT_EQ(devicePorts(), (std::vector<uint32_t>{255, 5}));
    for (uint32_t port = 1; port <= 4; ++port)
        EXPECT_TRUE(portFree(port)) << port;
    // COM5 is offset 5 - 100 = -95.
    EXPECT_TRUE(FindVirtualComPortDevice(-95));
    EXPECT_EQ(panel.controls().comboItems[4], u"COM5 (used)");
    EXPECT_EQ(panel.selectedPort(), 5u);
    EXPECT_TRUE(panel.controls().deleteEnabled);
    EXPECT_FALSE(panel.controls().installEnabled);

    // The broadcast port cannot be chosen.
    panel.OnComPortSelChange(254);
    // Choosing the broadcast entry leaves the selection on index 4.
    EXPECT_EQ(panel.controls().comboSelection, 4);
    EXPECT_EQ(panel.selectedPort(), 5u);

    // Deleting the last regular port removes the broadcast device with it.
    ui_.messages.clear();
    panel.OnDeleteComPort();
    EXPECT_EQ(ui_.last(), text(ids::ComPortDeletedOnComputer));
    EXPECT_TRUE(devicePorts().empty());
    EXPECT_TRUE(portFree(5));
    EXPECT_TRUE(portFree(255));
}

TEST_F(ComPortPanelTest, StatesFollowTheCameraOffsetAndTheDevices) {
    // Offset 5 points at COM105, which has no device: state 2, with both install and delete
    // enabled.
    camera_.offset = 5;
    ComPortPanel missing = open();
    EXPECT_EQ(missing.comState(), 2);
    EXPECT_EQ(missing.controls().status, text(ids::ComPortMissingOnComputer));
    EXPECT_TRUE(missing.controls().installEnabled);
    EXPECT_TRUE(missing.controls().deleteEnabled);
    EXPECT_FALSE(missing.controls().saveEnabled);
    EXPECT_EQ(missing.controls().deleteText, text(ids::DeleteComPortInCamera) + u" (COM105)");

    // -100 gives COM0 and 157 gives COM257, both outside 1 to 256, so install is disabled but
    // delete stays enabled.
    for (int16_t offset : {int16_t(-100), int16_t(157)}) {
        camera_.offset = offset;
        ComPortPanel invalid = open();
        EXPECT_EQ(invalid.comState(), 2);
        EXPECT_EQ(invalid.controls().status, text(ids::InvalidComPortInCamera));
        EXPECT_FALSE(invalid.controls().installEnabled);
        EXPECT_TRUE(invalid.controls().deleteEnabled);
    }

    camera_.offset = 0;
    ComPortPanel panel = open();
    panel.OnInstallComPort(); // COM100 (and the broadcast port)
    EXPECT_EQ(panel.comState(), 1);
    EXPECT_TRUE(panel.connected());
    EXPECT_EQ(panel.controls().status, text(ids::ComPortConnected));
    EXPECT_TRUE(panel.controls().sendReceiveEnabled);
    EXPECT_FALSE(panel.controls().comboEnabled);
    EXPECT_EQ(panel.controls().deleteText, text(ids::DeleteComPort) + u" (COM100)");

    // The device records the path that stands for the port (here one end of a pty pair).
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // The device for offset 0 (COM100) is given the pty's slave path, which the lookup by port
    // number must return.
    ASSERT_TRUE(win::setPortDevicePath(FindVirtualComPortDevice(0)->instance, name));
    EXPECT_EQ(win::portDevicePath(100), name);
    close(master);
    close(slave);
}

TEST_F(ComPortPanelTest, SaveNeedsANewStarterFirmwareAndSendsTheRecord) {
    // A starter firmware one below the fixture's value makes the save stop before any camera call.
    camera_.starterFirmware = 0x1000020;
    ComPortPanel old = open();
    old.OnComPortSelChange(119);
    old.OnSaveComPort();
    EXPECT_EQ(ui_.last(), text(ids::OldStarterFirmware));
    EXPECT_EQ(zksim_JournalCount("zk_SetComportConfig"), 0);

    camera_.starterFirmware = 0x1000021;
    ComPortPanel panel = open();
    // Index 119 is COM120, so the saved offset is 120 - 100 = 20.
    panel.OnComPortSelChange(119);
    panel.OnSaveComPort();
    EXPECT_EQ(ui_.last(), text(ids::ComPortSavedInCamera));
    EXPECT_EQ(camera_.offset, 20);
    ASSERT_EQ(zksim_JournalCount("zk_SetComportConfig"), 1);
    ZkSimCall call{};
    // Walks the journal from newest to oldest; call keeps the last entry read, which is the latest
    // zk_SetComportConfig.
    for (int i = zksim_JournalSize() - 1; i >= 0; --i)
        if (zksim_JournalEntry(i, &call) == 0 && std::string(call.function) == "zk_SetComportConfig")
            break;
    EXPECT_EQ(call.ints[0], 0);  // current offset
    EXPECT_EQ(call.ints[1], 20); // new offset
    EXPECT_EQ(call.ints[2], 80);
    EXPECT_EQ(call.ints[3], 0);
    EXPECT_EQ(panel.comState(), 2);

    // Deleting in the camera (state 2) resets the offset with one message.
    ui_.messages.clear();
    panel.OnDeleteComPort();
    EXPECT_EQ(ui_.last(), text(ids::ComPortDeletedInCamera));
    EXPECT_EQ(camera_.offset, 0);
    EXPECT_EQ(panel.comState(), 3);
}

TEST_F(ComPortPanelTest, NoCameraCallWithoutAValidMacAddress) {
    // A text that does not match the MAC pattern stops the save before the camera is called.
    camera_.mac = u"Transfer failed";
    ComPortPanel panel = open();
    panel.OnSaveComPort();
    EXPECT_EQ(ui_.last(), text(ids::ComPortNotSavedInCamera));
    EXPECT_EQ(zksim_JournalCount("zk_SetComportConfig"), 0);
    EXPECT_EQ(camera_.offset, 0);
}

TEST_F(ComPortPanelTest, DeleteAllKeepsOtherDevicesReservations) {
    // Port 7 stays claimed after delete-all, because only the panel's own devices are removed.
    claim(7); // another program's port
    ComPortPanel panel = open();
    // Index 9 is COM10.
    panel.OnComPortSelChange(9);
    panel.OnInstallComPort();
    EXPECT_EQ(devicePorts(), (std::vector<uint32_t>{255, 10}));
    panel.OnDeleteAllVirtualComPorts();
    EXPECT_TRUE(devicePorts().empty());
    EXPECT_TRUE(portFree(10));
    EXPECT_TRUE(portFree(255));
    EXPECT_FALSE(portFree(7));
}

TEST_F(ComPortPanelTest, InstallsNothingWhenTheWantedNumberIsTaken) {
    setBroadcast(u"12");
    // Both the broadcast number and COM3 (100 - 97) are held elsewhere, so each install reports
    // its failure and no device is added.
    claim(12);            // the broadcast number belongs to someone else
    camera_.offset = -97; // COM3, held by another program
    claim(3);
    ComPortPanel panel = open();
    EXPECT_EQ(panel.comState(), 2);
    panel.OnInstallComPort();
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].first,
              u"The broadcast COM port (COM12) could not be installed on the computer system!");
    EXPECT_EQ(ui_.messages[1].first, text(ids::ComPortNotInstalled));
    EXPECT_TRUE(devicePorts().empty());
}

TEST_F(ComPortPanelTest, OutOfRangeBroadcastValueIsNotUsed) {
    // 300 is outside 1 to 256, so 255 is used; "abc" read straight from the registry gives 255 as
    // well.
    setBroadcast(u"300");
    ComPortPanel panel = open();
    EXPECT_EQ(panel.broadcastPort(), 255u);
    setBroadcast(u"abc");
    EXPECT_EQ(ReadBroadcastComport(), 255u);
}

TEST_F(ComPortPanelTest, WithoutAPortDatabaseNothingCanBeDone) {
    // The store folder cannot exist under /proc; the variable is restored right after open so that
    // only this panel sees the missing store.
    setenv("ZEKO_REGISTRY_DIR", "/proc/zeko-no-such-folder", 1);
    ComPortPanel panel = open();
    setenv("ZEKO_REGISTRY_DIR", dir_.c_str(), 1);
    EXPECT_TRUE(panel.controls().comboItems.empty());
    EXPECT_EQ(panel.comState(), 3);
    EXPECT_FALSE(panel.controls().installEnabled);
    EXPECT_FALSE(panel.controls().saveEnabled);
    EXPECT_FALSE(panel.controls().deleteEnabled);
}

TEST_F(ComPortPanelTest, FailedInstallationReportsAndLeavesNoDevice) {
    ComPortPanel panel = open();
    // Installations fail while this is set; it is reset before the checks so later code installs
    // normally.
    win::failPortInstallations(2);
    panel.OnInstallComPort();
    win::failPortInstallations(0);
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].second, ComPortUi::Icon::Error);
    EXPECT_EQ(ui_.messages[1].first, text(ids::ComPortNotInstalled));
    EXPECT_TRUE(devicePorts().empty());
    EXPECT_TRUE(portFree(1));
}

} // namespace

namespace {

// Where the store can be read but not written, the panel shows what it holds, and a change says
// once why it was not saved (run as an unprivileged user, to whom the folder is read-only).
TEST_F(ComPortPanelTest, AStoreThatCannotBeWrittenIsShownAsItIsAndSaysWhy) {
    {
        // Scoped so this panel is gone before the fork.
        ComPortPanel panel = open();
        panel.OnComPortSelChange(99);
        panel.OnInstallComPort();
        ASSERT_EQ(devicePorts(), (std::vector<uint32_t>{255, 100}));
    }
    // Lets the unprivileged child read the store and the folders above it.
    std::system(("chmod -R a+rX '" + dir_ + "'").c_str());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20); // a watchdog: a blocked store ends the child
        // The group is dropped before the user, since after setuid a non-root process can no
        // longer change its group.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        ui_.messages.clear();
        ComPortPanel panel = open();
        // Exit codes 1 to 4 tell the parent which check failed; 0 means all passed.
        if (panel.controls().comboItems.size() != 256 ||
            panel.controls().comboItems[99] != u"COM100 (used)" ||
            panel.controls().comboItems[4] != u"COM5" || !ui_.messages.empty())
            _exit(1);
        panel.OnComPortSelChange(4);
        if (!panel.controls().installEnabled)
            _exit(2);
        panel.OnInstallComPort();
        if (ui_.messages.size() != 1 ||
            ui_.messages[0].first != PortStoreFailureMessage({dir_ + "/zeko_ports.txt",
                                                              win::PortStoreFailure::Cause::Error, EACCES}))
            _exit(3);
        camera_.offset = 0;
        panel.OnComPortSelChange(99);
        ui_.messages.clear();
        panel.OnDeleteComPort();
        _exit(ui_.messages.size() == 1 &&
                      ui_.messages[0].first.find(u"cannot be written") != std::u16string::npos
                  ? 0
                  : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Nothing the child tried changed the devices.
    EXPECT_EQ(devicePorts(), (std::vector<uint32_t>{255, 100}));

    // On a full disk the change says so: the store's folder moved to a small file system of its
    // own (in a mount namespace of the child's), filled up.
    const pid_t full = fork();
    ASSERT_GE(full, 0);
    if (full == 0) {
        alarm(20);
        const std::string saved = dir_ + ".saved";
        std::error_code error;
        // The store is copied aside, then copied back over the new tmpfs, so the panel sees the
        // same content on a file system that can fill up.
        std::filesystem::copy(dir_, saved, std::filesystem::copy_options::recursive, error);
        // Private propagation keeps the tmpfs mount inside the child's namespace; exit 77 means
        // mounting is not allowed here and the test is skipped.
        if (error || unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=1m") != 0)
            _exit(77);
        std::filesystem::copy(saved, dir_, std::filesystem::copy_options::recursive, error);
        std::filesystem::remove_all(saved);
        FILE* filler = std::fopen((dir_ + "/filler").c_str(), "w");
        const std::string block(4096, 'x');
        // Writes blocks until fwrite comes up short, meaning the 1 MB tmpfs is full.
        while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size())
            ;
        // A copy error or a filler that could not be opened is reported as 5, apart from the
        // panel's outcome.
        if (error || !filler)
            _exit(5);
        std::fclose(filler);
        ui_.messages.clear();
        ComPortPanel panel = open();
        panel.OnComPortSelChange(4);
        panel.OnInstallComPort();
        _exit(ui_.messages.size() == 1 &&
                      ui_.messages[0].first.find(text(ids::DiskIsFull)) != std::u16string::npos
                  ? 0
                  : 6);
    }
    ASSERT_EQ(waitpid(full, &status, 0), full);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no file system of its own may be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(devicePorts(), (std::vector<uint32_t>{255, 100}));
}

// A folder in the store's place is named once when the panel opens, and a change names it as the
// reason it was not saved; no port reads as used.
TEST_F(ComPortPanelTest, AFolderInTheStoresPlaceIsNamedAndNoPortReadsAsUsed) {
    // A directory takes the store file's exact path.
    ASSERT_EQ(mkdir((dir_ + "/zeko_ports.txt").c_str(), 0700), 0);
    win::TakeUnreadableFiles();
    ComPortPanel panel = open();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].first.find(text(ids::PathIsAFolder)), std::u16string::npos);
    EXPECT_NE(ui_.messages[0].first.find(win::fromUtf8(dir_ + "/zeko_ports.txt")), std::u16string::npos);
    // With no readable store, COM100 is shown without "(used)".
    EXPECT_EQ(panel.controls().comboItems.at(99), u"COM100");
    EXPECT_TRUE(panel.controls().installEnabled);
    ui_.messages.clear();
    panel.OnInstallComPort();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].first,
              PortStoreFailureMessage({dir_ + "/zeko_ports.txt", win::PortStoreFailure::Cause::Folder, 0}));
    struct stat status {};
    ASSERT_EQ(lstat((dir_ + "/zeko_ports.txt").c_str(), &status), 0);
    // The failed change leaves the directory where it was.
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

} // namespace
