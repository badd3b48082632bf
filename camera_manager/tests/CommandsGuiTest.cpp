// The main dialog's commands against the simulator, on a real display (run under xvfb-run):
// sorting, the starter firmware upload with its progress dialog, the language switch, the
// driver check at start, expert mode and About.
#include "camera_manager/core/controls/CColumnTreeWnd.h"
#include "camera_manager/core/controls/CustomListCtrl.h"
#include "camera_manager/core/controls/CustomStatic.h"
#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/dialogs/CAboutDlg.h"
#include "camera_manager/core/dialogs/CZekoManagerDlg.h"
#include "camera_manager/core/dialogs/DlgProgress.h"
#include "camera_manager/core/dialogs/ManualConfigDlg.h"
#include "camera_manager/core/dialogs/NetworkConfigDlg.h"
#include "camera_manager/core/dialogs/SetCamID.h"
#include "camera_manager/core/records/ManagerSettings.h"
#include "camera_manager/core/records/ManagerStartup.h"
#include "camera_manager/core/rules/ColumnTreeRules.h"
#include "camera_manager/tests/AnswerDialogs.h"
#include "camera_manager/tests/GuiTestSupport.h"
#include "camera_manager/tests/ManagerTestSupport.h"
#include "platform/common/DesktopClose.h"
#include "platform/win/Registry.h"

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/headerctrl.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <thread>
// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xlib.h>

namespace {

using cmtest::Pump;
using cmtest::PumpUntil;

// Builds the text of one simulated camera for useCameras: device 1001 with camera ID 2 and the
// caller's device_type, which the upload tests vary to pick the expected upload time. `extra` is
// appended after the device_type line as it stands, so each line in it must end with its own
// newline.
std::string gigeCamera(int deviceType, const char* extra = "") {
    return "[camera]\ndevice_id = 1001\ncamera_id = 2\nserial = 4103900017\nmodel = ZK5240CP-M\n"
           "sensor = ZK5240-M\nwidth = 752\nheight = 480\nmac = 02-5A-4B-00-10-01\nip = 192.168.10.21\n"
           "device_type = " +
           std::to_string(deviceType) + "\n" + extra;
}

// Each test opens the main dialog through Open(), drives its handlers directly or with events, and
// reads the outcome from three places: the messages and dialogs the hook answered, registry
// values, and the simulator's call journal.
class CommandsTest : public cmtest::ManagerTest {
protected:
    void SetUp() override {
        cmtest::ManagerTest::SetUp();
        // Poll every 100 ms, so that the tests wait less for their ticks.
        setDword(HKEY_CURRENT_USER, std::u16string(managerRegistryKey) + u"\\Tree", u"RefreshTime", 100);
        // Answers every modal dialog the code under test shows. Progress dialogs are recorded and
        // allowed to run. Message boxes get Cancel only when their text equals lastMessageToCancel
        // exactly, and OK otherwise. Any other dialog gets OK.
        hook.answer = [this](wxDialog* dialog) -> int {
            if (auto* progress = dynamic_cast<DlgProgress*>(dialog)) {
                // Kept so that duringProgress can reach the running dialog. The pointer is only
                // meaningful while that dialog is up, and it is not reset between runs.
                this->progress = progress;
                ++progressRuns;
                // Compared with the rules' values. For example, 2 × 569858 bytes on device type
                // -127 must give 30 s.
                expectedSeconds = progress->expectedSeconds;
                // CallAfter queues the callback on the dialog, so it runs from the dialog's own
                // event loop, that is, while the dialog is modal and the upload is under way, not
                // inside the hook.
                if (duringProgress)
                    dialog->CallAfter(duringProgress);
                return wxID_NONE; // runs for real
            }
            if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
                return box->GetMessage() == lastMessageToCancel ? wxID_CANCEL : wxID_OK;
            return wxID_OK;
        };
        // The hook is registered only after `answer` is set, so the first dialog already gets
        // these answers.
        hook.Register();
    }
    void TearDown() override {
        // wxWidgets defers deleting a destroyed top-level window to idle time. The pump lets that
        // happen while the hook is still registered, before the base fixture tears down.
        if (dlg) {
            dlg->Destroy();
            dlg = nullptr;
            Pump(30);
        }
        hook.Unregister();
        cmtest::ManagerTest::TearDown();
    }
    static void setDword(HKEY root, const std::u16string& path, const char16_t* name, DWORD value) {
        cmtest::setRegistryDword(root, path, name, value);
    }
    static void setString(HKEY root, const std::u16string& path, const char16_t* name,
                          const std::u16string& v) {
        cmtest::setRegistryString(root, path, name, v);
    }
    // Reads a string value under HKEY_CURRENT_USER. A key that cannot be opened gives "<no key>",
    // so it never matches an expected value. A missing value leaves the zeroed buffer and gives an
    // empty string.
    static std::u16string readString(const std::u16string& path, const char16_t* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != 0)
            return u"<no key>";
        WCHAR value[300] = {};
        // The query is offered two bytes less than the buffer: 300 characters are 600 bytes, and
        // only 598 are offered. The last character therefore stays zero and ends the string even
        // when the value fills the space.
        DWORD size = sizeof value - 2;
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return value;
    }
    // The fixture owns the dialog and TearDown destroys it. Waiting one polling tick lets the
    // camera list fill before the test looks at it.
    CZekoManagerDlg& Open() {
        dlg = new CZekoManagerDlg(nullptr, nullptr, 0);
        dlg->Show();
        WaitTicks(1);
        return *dlg;
    }
    void WaitTicks(unsigned n) {
        // The target is counted from the ticks at the call, so this waits for n further ticks. A
        // failed ASSERT here ends only this helper; the calling test goes on.
        const unsigned target = dlg->refresh.Ticks() + n;
        ASSERT_TRUE(PumpUntil([&] { return dlg->refresh.Ticks() >= target; }, 10000))
            << "the polling stopped";
    }
    // Finds the first row whose column 4, the device ID, matches, then marks it selected and
    // focused. It calls OnListClick itself, the way a click on the row would.
    void SelectDevice(int deviceId) {
        for (long row = 0; row < dlg->list->GetItemCount(); ++row)
            if (wxAtoi(dlg->list->GetItemText(row, 4)) == deviceId) {
                dlg->list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                dlg->OnListClick();
                return;
            }
        FAIL() << "no row for device " << deviceId;
    }
    // Answers the firmware file chooser with `path`, remembering the path it was offered.
    void ChooseFile(const wxString& path) {
        // Replaces the file chooser: the dialog's suggested path is kept in offeredPath, and
        // `path` is returned as chosen.
        dlg->chooseFirmwareFile = [this, path](const wxString& initial, wxString& chosen) {
            offeredPath = initial;
            chosen = path;
            return true;
        };
    }
    std::string WriteFile(const std::string& name, size_t size) {
        const std::string path = dir_ + "/" + name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete when its path is returned. Only its size matters to the upload rules.
        std::ofstream(path, std::ios::binary) << std::string(size, '\x5a');
        return path;
    }
    int Calls(const char* function) { return zksim_JournalCount(function); }
    // Walks the journal from entry 0 until an index fails and keeps the last entry for `function`.
    // With no such call, the zero-initialised entry comes back, with result 0.
    ZkSimCall LastCall(const char* function) {
        ZkSimCall call{}, found{};
        for (int i = 0; zksim_JournalEntry(i, &call) == 0; ++i)
            if (std::string(call.function) == function)
                found = call;
        return found;
    }
    wxString Label(int id) { return dlg->FindWindow(id)->GetLabel(); }
    wxString ListHeader(int column) {
        wxListItem item;
        // Only the text is asked for; the other fields of the column stay unread.
        item.SetMask(wxLIST_MASK_TEXT);
        dlg->list->GetColumn(column, item);
        return item.GetText();
    }

    CZekoManagerDlg* dlg = nullptr;
    cmtest::AnswerDialogs hook;
    DlgProgress* progress = nullptr;
    // Counts every progress dialog the hook saw. Tests compare it with the number of uploads that
    // should reach the progress stage.
    int progressRuns = 0;
    double expectedSeconds = -1;
    // Runs once inside each progress dialog that is shown, through CallAfter in the hook.
    std::function<void()> duringProgress;
    // A warning box whose text equals this one is cancelled; an empty value cancels nothing that
    // has text.
    wxString lastMessageToCancel;
    wxString offeredPath;
};

TEST_F(CommandsTest, HeaderClicksFlipTheOrderAndAreStored) {
    Open();
    ASSERT_EQ(dlg->list->GetItemCount(), 2);
    // Builds a header click event and sends it through the list's own handler, as a real click
    // would. It then waits a tick so the sorted list and the stored settings are in place.
    auto click = [&](int column) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, dlg->list->GetId());
        event.SetEventObject(dlg->list);
        event.m_col = column;
        dlg->list->GetEventHandler()->ProcessEvent(event);
        WaitTicks(1);
    };
    const std::u16string key = std::u16string(managerRegistryKey) + u"\\CameraList";
    // With two rows, descending by device ID puts 1001, the larger ID, first. The next click makes
    // it ascending, so 1001 is no longer first.
    click(4); // the default order was ascending: now descending by device id
    EXPECT_EQ(dlg->list->GetItemText(0, 4), "1001");
    EXPECT_EQ(ReadSortSettings().column, 4);
    EXPECT_FALSE(ReadSortSettings().ascending);
    click(4);
    EXPECT_NE(dlg->list->GetItemText(0, 4), "1001");
    EXPECT_TRUE(ReadSortSettings().ascending);
    click(3); // another column flips as well
    EXPECT_EQ(ReadSortSettings().column, 3);
    EXPECT_FALSE(ReadSortSettings().ascending);
    EXPECT_EQ(dlg->list->GetItemText(0, 3), "2"); // camera IDs 2 (GigE) and 1 (USB), descending
}

TEST_F(CommandsTest, UploadOfAChosenFileReportsSuccessAndStoresThePath) {
    useCameras(gigeCamera(-127));
    // The stored path of the last upload for this firmware kind must be offered to the chooser as
    // its starting path.
    setString(HKEY_CURRENT_USER, std::u16string(managerRegistryKey) + u"\\Firmware", u"SE", u"/old/SE_1.fw");
    Open();
    SelectDevice(1001);
    // Twice 569858 bytes on device type -127 gives 2 × 15 = 30 s by the rules.
    const std::string file = WriteFile("SE_\xc3\xa9t\xc3\xa9.fw", 569858 * 2); // "SE_été.fw", 30 s expected
    ChooseFile(wxString::FromUTF8(file));
    dlg->OnUploadStarterFirmware();
    EXPECT_EQ(offeredPath, "/old/SE_1.fw");
    EXPECT_EQ(readString(std::u16string(managerRegistryKey) + u"\\Firmware", u"SE"),
              FromWx(wxString::FromUTF8(file)));
    EXPECT_EQ(progressRuns, 1);
    EXPECT_DOUBLE_EQ(expectedSeconds, 30.0);
    ASSERT_EQ(Calls("zk_UploadStarterFirmware"), 1);
    const ZkSimCall call = LastCall("zk_UploadStarterFirmware");
    EXPECT_EQ(call.ints[0], 1001 | 0x8000);
    // "SE_été.fw" is 11 bytes in UTF-8 but 9 in the driver's one-byte text, because each of the
    // two é letters shrinks from two bytes to one. The length the library gets is the path minus
    // those 2 bytes, plus 1 for the terminator.
    EXPECT_EQ(call.ints[1],
              static_cast<long long>(file.size() - 2 + 1)); // é is one byte, plus the terminator
    EXPECT_EQ(call.result, 0);
    // The warning comes first and is answered OK, then the success box.
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_TRUE(hook.messages[0].StartsWith("The upload can take several seconds"));
    EXPECT_EQ(hook.messages[1], "Firmware upload successful");
    WaitTicks(1); // the polling runs again
}

TEST_F(CommandsTest, UploadFailuresShowTheLibrarysCode) {
    useCameras(gigeCamera(16));
    Open();
    SelectDevice(1001);
    // The library refuses.
    ChooseFile(wxString::FromUTF8(WriteFile("HE_2.fw", 100)));
    zksim_InjectFailure("zk_UploadStarterFirmware", 7, 1);
    dlg->OnUploadStarterFirmware();
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_EQ(hook.messages.back(), "Firmware upload failed!\nErrorcode: 7");
    // 100 bytes on device type 16 is below the 27763 bytes of one second, so the rules raise it to
    // 1.0.
    EXPECT_DOUBLE_EQ(expectedSeconds, 1.0); // a small file still expects a second
    // The file went between the check and the upload: the library answers 25.
    ChooseFile(wxString::FromUTF8(WriteFile("HE_3.fw", 100)));
    // The library's code for a missing file must be shown as 25. Both attempts reach the library
    // and the progress stage: 2 calls and 2 progress runs.
    zksim_InjectFailure("zk_UploadStarterFirmware", ZK_FILE_NOT_FOUND, 1);
    dlg->OnUploadStarterFirmware();
    EXPECT_EQ(hook.messages.back(), "Firmware upload failed!\nErrorcode: 25");
    EXPECT_EQ(Calls("zk_UploadStarterFirmware"), 2);
    EXPECT_EQ(progressRuns, 2);
}

// A chosen file that is no regular file with bytes to read is refused with its reason before the
// warning, and nothing reaches the driver: a named pipe would hold the upload (and the program)
// until something wrote to it, and an empty file would be reported uploaded.
TEST_F(CommandsTest, AFileThatCannotBeUploadedIsRefusedBeforeTheWarning) {
    useCameras(gigeCamera(16));
    // Expert mode is set before Open so that the upload button, 1092, is on screen for the real
    // mouse click below.
    setDword(HKEY_CURRENT_USER, std::u16string(managerRegistryKey) + u"\\Checkboxes", u"ExpertMode", 1);
    Open();
    SelectDevice(1001);
    const std::string pipe = dir_ + "/pipe.fw", folder = dir_ + "/folder.fw";
    // Reading a named pipe blocks until something writes to it, which is the case the refusal must
    // catch before any upload starts.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(folder);
    // Each path is paired with the reason expected on the last line of its failure message.
    const std::pair<std::string, const char*> rows[] = {
        {WriteFile("empty.fw", 0), "it is empty"},
        {pipe, "something that is not a file stands in its place"},
        {folder, "a folder stands in its place"},
        {dir_ + "/missing.fw", "The system cannot find the file specified."},
    };
    // Real pointer input through the display. The whole click path of the button runs, not just
    // the handler.
    wxUIActionSimulator input;
    for (const auto& [path, cause] : rows) {
        SCOPED_TRACE(path);
        hook.messages.clear();
        ChooseFile(wxString::FromUTF8(path));
        const wxWindow* upload = dlg->FindWindow(1092);
        ASSERT_TRUE(upload && upload->IsShownOnScreen());
        // Aims 12 pixels in from the button's left edge at half its height, so the point lies
        // inside the button.
        input.MouseMove(upload->GetScreenRect().GetLeftTop() + wxPoint(12, upload->GetSize().y / 2));
        // Lets the pointer move be handled before the press, so the click lands on the button.
        Pump(50);
        input.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return !hook.messages.empty(); }, 10000)) << "no answer to the click";
        WaitTicks(1); // the command has ended
        // Exactly one message means no warning box was shown before the refusal. On failure, the
        // last message is printed.
        ASSERT_EQ(hook.messages.size(), 1u) << hook.messages.back();
        EXPECT_EQ(hook.messages[0], "Firmware upload failed!\n" + wxString::FromUTF8(path) + "\n" + cause);
    }
    EXPECT_EQ(Calls("zk_UploadStarterFirmware"), 0);
    EXPECT_EQ(progressRuns, 0);
}

TEST_F(CommandsTest, UploadIsNotStartedWhenCancelledOrThePathHasNoBytes) {
    useCameras(gigeCamera(-128));
    Open();
    SelectDevice(1001);
    // First way out: the chooser is cancelled, so neither a warning nor an upload follows.
    dlg->chooseFirmwareFile = [](const wxString&, wxString&) { return false; };
    dlg->OnUploadStarterFirmware();
    // Second way out: the warning box, matched by its full text, is answered Cancel.
    lastMessageToCancel =
        wxString::FromUTF8("The upload can take several seconds. Please do not unplug the "
                           "camera or switch off the power supply of your computer system!");
    ChooseFile(wxString::FromUTF8(WriteFile("HE_3.fw", 10)));
    dlg->OnUploadStarterFirmware();
    // "łódź" has no byte in the driver's text: refused with a message, never replaced.
    lastMessageToCancel.clear();
    ChooseFile(wxString::FromUTF8(WriteFile("\xc5\x82\xc3\xb3\x64\xc5\xba.fw", 10)));
    dlg->OnUploadStarterFirmware();
    EXPECT_EQ(Calls("zk_UploadStarterFirmware"), 0);
    EXPECT_EQ(progressRuns, 0);
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_TRUE(
        hook.messages.back().StartsWith("Firmware upload failed!\nThe path of the firmware file holds"));
}

TEST_F(CommandsTest, TheDriverLoadsTheStarterFirmwareOfAnOutdatedCamera) {
    // The extra lines give the simulated camera and driver their starter firmware values. With
    // these the driver loads the firmware itself, and no file is chosen.
    useCameras(gigeCamera(-124, "starter_fw = 16777216\ndriver_starter_fw = 33554432\n"));
    Open();
    SelectDevice(1001);
    // The worker ends before the progress dialog's first tick (no firmware delay).
    dlg->chooseFirmwareFile = [](const wxString&, wxString&) -> bool {
        ADD_FAILURE() << "no file is asked for";
        return false;
    };
    // The whole command must end within 5 s. The progress dialog closes as soon as the worker
    // ends, not after the 25 s it expects.
    const auto start = std::chrono::steady_clock::now();
    dlg->OnUploadStarterFirmware();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(progressRuns, 1);
    // With no file size, the rules expect the driver's own load time of 25 s.
    EXPECT_DOUBLE_EQ(expectedSeconds, 25.0);
    const ZkSimCall open = LastCall("zk_InitCamera");
    EXPECT_EQ(open.ints[0], 1001 | 0x18000);
    EXPECT_EQ(open.result, 0);
    EXPECT_EQ(Calls("zk_UploadStarterFirmware"), 0);
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_EQ(hook.messages.back(), "Firmware upload successful");
    // A failing open is reported with its code.
    zksim_InjectFailure("zk_InitCamera", 3, 1);
    dlg->OnUploadStarterFirmware();
    EXPECT_EQ(hook.messages.back(), "Firmware upload failed!\nErrorcode: 3");
}

TEST_F(CommandsTest, EscapeEnterAndCloseDoNotEndARunningUpload) {
    useCameras(gigeCamera(-127));
    Open();
    SelectDevice(1001);
    // The simulator's delay makes the upload last at least about 1.4 s, long enough for
    // duringProgress to act while the dialog is modal.
    zksim_SetDelays(0, 1500);
    ChooseFile(wxString::FromUTF8(WriteFile("SE_4.fw", 1000)));
    bool stillModal = false;
    duringProgress = [&] {
        // Escape and Return are sent as char-hook events, the way the dialog first sees keys. Then
        // Close() is tried. None of them may end the modal run.
        for (int key : {WXK_ESCAPE, WXK_RETURN}) {
            wxKeyEvent press(wxEVT_CHAR_HOOK);
            press.m_keyCode = key;
            press.SetEventObject(progress);
            progress->GetEventHandler()->ProcessEvent(press);
        }
        progress->Close();
        stillModal = progress->IsModal();
    };
    const auto start = std::chrono::steady_clock::now();
    dlg->OnUploadStarterFirmware();
    EXPECT_TRUE(stillModal);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_EQ(hook.messages.back(), "Firmware upload successful");
    // The stored result of the worker is the library's 0 for success.
    EXPECT_EQ(dlg->firmwareResult.load(), 0);
}

// Another client destroys the progress window of an upload that the camera holds up: the window
// comes back at once, the program answering meanwhile, and the upload is reported when it ends.
// Before, the program waited for the upload with no window and no answer.
TEST_F(CommandsTest, AProgressWindowDestroyedFromOutsideComesBackWhileTheUploadRuns) {
    // The firmware load is held in the simulator until it is released, so the progress window is
    // destroyed while the upload still runs.
    DesktopClose::install();
    useCameras(gigeCamera(16));
    Open();
    SelectDevice(1001);
    ChooseFile(wxString::FromUTF8(WriteFile("SE_5.fw", 1000)));
    zksim_HoldFirmwareLoads(1);
    std::vector<int64_t> startTimes;
    // Called once per progress dialog. The first call destroys the window; the second, in the
    // dialog that comes back, releases the held load so the upload can end.
    duringProgress = [&] {
        startTimes.push_back(progress->startTime);
        if (progressRuns > 1) {
            zksim_HoldFirmwareLoads(0);
            return;
        }
        // A dialog started afresh would count from a later second.
        ASSERT_TRUE(PumpUntil([&] { return ProgressClockSeconds() > startTimes[0]; }, 3000));
        // A second connection to the display, through DISPLAY, destroys the window by its X id the
        // way another client would.
        Display* other = XOpenDisplay(nullptr);
        XDestroyWindow(other, gdk_x11_window_get_xid(gtk_widget_get_window(progress->GetHandle())));
        XCloseDisplay(other);
    };
    // Lets the camera answer after a while whatever happens, so that a program that waits ends.
    std::promise<void> ended;
    // The thread releases the held load after 30 s unless the future is set first. A program that
    // waits therefore still ends, and `took` shows whether it did.
    std::thread deadline([done = ended.get_future()] {
        if (done.wait_for(std::chrono::seconds(30)) == std::future_status::timeout)
            zksim_HoldFirmwareLoads(0);
    });
    const auto start = std::chrono::steady_clock::now();
    dlg->OnUploadStarterFirmware();
    const auto took = std::chrono::steady_clock::now() - start;
    // Set before the join; otherwise the join would wait out the thread's full 30 s.
    ended.set_value();
    deadline.join();
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_EQ(progressRuns, 2);
    ASSERT_EQ(startTimes.size(), 2u);
    // The same start second in both dialogs shows the window came back with the original start,
    // not from zero.
    EXPECT_EQ(startTimes[1], startTimes[0]) << "the bar started again from 0";
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_EQ(hook.messages.back(), "Firmware upload successful");
}

TEST_F(CommandsTest, LanguageSwitchSwapsTheLibraryAndRetextsEveryControl) {
    Open();
    // Index 1 is German. Both refresh requests must be raised so the list and tree are rebuilt in
    // the new language.
    dlg->OnLanguageChange(1); // German: loaded although its version differs from the program's
    EXPECT_TRUE(dlg->refresh.ParametersRequested());
    EXPECT_TRUE(dlg->refresh.ListRebuildRequested());
    EXPECT_NE(AfxGetResourceHandle(), nullptr);
    // The literal is split because \x9f followed by "en" would be read as a single longer hex
    // escape, "e" being a hex digit.
    EXPECT_EQ(Label(1029), wxString::FromUTF8("Schlie\xc3\x9f"
                                              "en"));
    EXPECT_EQ(Label(1092), "Starter-Firmware hochladen");
    EXPECT_EQ(Label(1106), "Expertenmodus");
    EXPECT_EQ(Label(1001), "Kameraliste");
    EXPECT_EQ(ListHeader(0), "Frei");
    EXPECT_EQ(ListHeader(5), "Modell");
    EXPECT_EQ(dlg->tree->GetColumnTitle(1), "Wert");
    EXPECT_EQ(dlg->GetTitle(), "Zeko Camera Manager - 64-Bit");
    // The chosen language's code is stored, and both the dialog and the tree take its index.
    EXPECT_EQ(readString(std::u16string(managerRegistryKey) + u"\\Language", u"Language"), u"de");
    EXPECT_EQ(dlg->languageIndex, 1);
    EXPECT_EQ(dlg->tree->GetLanguageIndex(), 1);
    WaitTicks(2); // the list and tree are rebuilt in the new language without trouble

    // Switching back to index 0 restores the English texts, and neither switch shows a message.
    dlg->OnLanguageChange(0);
    EXPECT_EQ(Label(1029), "Close");
    EXPECT_EQ(ListHeader(0), "Free");
    EXPECT_EQ(Label(1090), "Parameters");
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(CommandsTest, TheAdapterTextsThatStayUnknownFollowTheLanguage) {
    Open();
    SelectDevice(1001);
    WaitTicks(2);
    // Searches every item of the tree, shown or not, for the word.
    const auto treeHolds = [&](const wxString& word) {
        for (const CColumnTreeCtrl::Item* item : dlg->tree->GetTree().GetAllItems())
            if (item->text.Contains(word))
                return true;
        return false;
    };
    // The tab in front ties the word to the start of a value column, as the tree text holds it.
    ASSERT_TRUE(treeHolds(wxT("\tUnknown"))) << "the simulated adapter has no driver texts";
    dlg->OnLanguageChange(1);
    WaitTicks(2);
    EXPECT_FALSE(treeHolds(wxT("Unknown")));
    EXPECT_TRUE(treeHolds(wxT("\tUnbekannt")));
}

TEST_F(CommandsTest, FileChoosersAreTitledInTheChosenLanguage) {
    Open();
    SelectDevice(1001);
    dlg->OnLanguageChange(1);
    std::vector<std::string> titles;
    // Replaces the answer so that file choosers are cancelled after their titles are kept.
    // Progress dialogs are no longer tracked in this test.
    hook.answer = [&](wxDialog* dialog) {
        if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
            titles.push_back(chooser->GetMessage().utf8_string());
            return wxID_CANCEL;
        }
        return wxID_OK;
    };
    // Both buttons are clicked through the dialog's handler. The upload runs third and also asks
    // for a file, since a camera is selected.
    for (int button : {1104, 1143}) { // create support file, open support file
        wxCommandEvent click(wxEVT_BUTTON, button);
        click.SetEventObject(dlg->FindWindow(button));
        dlg->GetEventHandler()->ProcessEvent(click);
    }
    dlg->OnUploadStarterFirmware();
    // "Ö" is split from "ffnen" because "f" is a hex digit and would run into the \x96 escape.
    EXPECT_EQ(titles, (std::vector<std::string>{"Speichern unter",
                                                "\xc3\x96"
                                                "ffnen",
                                                "\xc3\x96"
                                                "ffnen"}));
}

TEST_F(CommandsTest, ALanguageWithoutLoadableLibraryUsesTheProgramsStrings) {
    Open();
    // German is loaded first so the handle is non-null. The null handle after the French switch
    // then shows the earlier library was dropped.
    dlg->OnLanguageChange(1);
    ASSERT_NE(AfxGetResourceHandle(), nullptr);
    dlg->OnLanguageChange(5); // French: the file is no library
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    EXPECT_EQ(Label(1029), "Close");
    EXPECT_EQ(Label(1092), "Upload starter firmware");
    // The language is stored even though its library could not be used, and the list still fills
    // afterwards.
    EXPECT_EQ(readString(std::u16string(managerRegistryKey) + u"\\Language", u"Language"), u"fr");
    WaitTicks(2);
    EXPECT_GT(dlg->list->GetItemCount(), 0);
}

TEST_F(CommandsTest, EastAsianLanguagesAskForTheirLanguageGroupsOnly) {
    Open();
    const wxString notice = wxString::FromUTF8(
        "The Chinese, Japanese and Korean texts need the East Asian language support of the system. Please "
        "install it in the regional settings, otherwise some texts may not be shown correctly.");
    dlg->OnLanguageChange(9); // Hungarian: no check
    EXPECT_TRUE(hook.messages.empty());
    // Index 10 asks for the groups, and the test registry holds no group values yet, so the notice
    // appears once.
    dlg->OnLanguageChange(10);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0], notice);
    // The switch went on all the same.
    EXPECT_EQ(readString(std::u16string(managerRegistryKey) + u"\\Language", u"Language"), u"zh");
    const std::u16string groups = u"SYSTEM\\CurrentControlSet\\Control\\NLs\\Language Groups";
    // Values "7", "8" and "9" set to "1" under HKEY_LOCAL_MACHINE are what the check needs, so
    // indexes 11 and 12 pass silently.
    for (const char16_t* name : {u"7", u"8", u"9"})
        setString(HKEY_LOCAL_MACHINE, groups, name, u"1");
    dlg->OnLanguageChange(11);
    dlg->OnLanguageChange(12);
    EXPECT_EQ(hook.messages.size(), 1u);
    // Each switch reads the registry again: with "8" set to "0", the next switch to 12 shows the
    // notice a second time.
    setString(HKEY_LOCAL_MACHINE, groups, u"8", u"0");
    dlg->OnLanguageChange(12);
    EXPECT_EQ(hook.messages.size(), 2u);
}

class DriverCheckTest : public CommandsTest {
protected:
    // A Windows folder with the interface library and the named driver files.
    void useDrivers(std::initializer_list<const char*> files) {
        // Replaces the build's Windows folder with one of the test's own, holding the interface
        // library. With an empty list it holds no drivers at all.
        useWindowsFolder("zeko_api_64");
        const std::string drivers = dir_ + "/windows/system32/drivers";
        std::filesystem::create_directories(drivers);
        for (const char* file : files)
            std::filesystem::copy_file(cmtest::libDir() + "/../windows/system32/drivers/" + file,
                                       drivers + "/" + file);
    }
    int serviceDialogs = 0;
    void OpenCounting() {
        dlg = new CZekoManagerDlg(nullptr, nullptr, 0);
        // Bound before Show so the check at start reaches this counter. The handler does not call
        // Skip, so the bound counter handles the network service button instead of a dialog
        // opening.
        dlg->Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { ++serviceDialogs; }, 1175);
        dlg->Show();
        // Two ticks give the check at start time to run before the test counts messages.
        WaitTicks(2);
    }
};

TEST_F(DriverCheckTest, MissingDriversAreReported) {
    useDrivers({});
    OpenCounting();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_TRUE(hook.messages[0].StartsWith("There is no Zeko driver installed on your system."));
    // The first dialog is destroyed and its deletion pumped before the Windows folder is replaced
    // for the second start.
    dlg->Destroy();
    dlg = nullptr;
    Pump(30);

    hook.messages.clear();
    // The second start gets a fresh folder holding only the Ethernet driver.
    std::filesystem::remove_all(dir_ + "/windows");
    useDrivers({"zeko_eth_64.sys"});
    OpenCounting();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_TRUE(hook.messages[0].StartsWith("The Zeko Camera Manager has only detected the Zeko Gigabit"));
}

TEST_F(DriverCheckTest, AMissingEthDriverIsReportedOnlyWhenSetupInstalledIt) {
    useDrivers({"zeko_usb_64.sys"});
    OpenCounting();
    EXPECT_TRUE(hook.messages.empty());
    dlg->Destroy();
    dlg = nullptr;
    Pump(30);
    // Only once setup has recorded ETH as 1 is the missing Ethernet driver reported. The network
    // service is never opened here.
    setDword(HKEY_CURRENT_USER, u"Software\\Marvek\\Zeko\\Setup", u"ETH", 1);
    OpenCounting();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_TRUE(
        hook.messages[0].StartsWith("The Zeko Gigabit Ethernet driver was installed by the Zeko setup"));
    EXPECT_EQ(serviceDialogs, 0);
}

TEST_F(DriverCheckTest, TheFirstStartAfterSetupOpensTheNetworkServiceOnce) {
    setDword(HKEY_CURRENT_USER, u"Software\\Marvek\\Zeko\\Setup", u"ETH", 1);
    setDword(HKEY_CURRENT_USER, std::u16string(managerRegistryKey) + u"\\FirstStart", u"x", 1);
    // Both drivers, ETH set by setup and the first-start key together open the network service
    // once, with no message.
    OpenCounting(); // the build's Windows folder: both drivers
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(serviceDialogs, 1);
    dlg->Destroy();
    dlg = nullptr;
    Pump(30);
    // The first-start key was used up by the first start, so a second start opens nothing.
    OpenCounting();
    EXPECT_EQ(serviceDialogs, 1);
}

TEST_F(CommandsTest, TogglingExpertModeShowsAndHidesItsControlsAtOnce) {
    Open();
    WaitTicks(1);
    auto toggle = [&](bool on) {
        // SetValue alone sends no checkbox event in wxWidgets. The event is therefore built and
        // sent through the checkbox's handler after it.
        dlg->expertMode->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, 1106);
        event.SetEventObject(dlg->expertMode);
        event.SetInt(on);
        dlg->expertMode->GetEventHandler()->ProcessEvent(event);
    };
    toggle(true);
    for (int id : {1079, 1092, 1087, 1159})
        EXPECT_TRUE(dlg->FindWindow(id)->IsShown()) << id;
    // Control 1154 shows only outside expert mode, the opposite of the four expert controls.
    EXPECT_FALSE(dlg->FindWindow(1154)->IsShown());
    toggle(false);
    for (int id : {1079, 1092, 1087, 1159})
        EXPECT_FALSE(dlg->FindWindow(id)->IsShown()) << id;
    EXPECT_TRUE(dlg->FindWindow(1154)->IsShown());
}

TEST_F(CommandsTest, TheTreeColumnsAreSizedForTheRowsShownAndFollowAnOpenedBranch) {
    Open();
    SelectDevice(1001);
    dlg->expertMode->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, 1106);
    event.SetEventObject(dlg->expertMode);
    event.SetInt(1);
    dlg->expertMode->GetEventHandler()->ProcessEvent(event);
    WaitTicks(2);
    CColumnTreeWnd& window = *dlg->tree;
    CColumnTreeCtrl& tree = window.GetTree();
    // Widest text in a column over all root branches; with shownOnly, rows inside closed branches
    // are skipped.
    const auto widest = [&](int column, bool shownOnly) {
        int width = 0;
        for (const auto& root : tree.GetRootItems())
            width = std::max(width, window.GetMaxColumnWidth(root.get(), column, 0, shownOnly));
        return width;
    };
    const auto fitted = [&](int column) {
        // The width the dialog should use, derived from the shown rows by the same rule the dialog
        // applies.
        return ColumnTreeRules::FittedColumnWidth(column, widest(column, true), window.textOffset);
    };
    // The status flags' bits have the longest labels; closed, they take no room from the values.
    ASSERT_GT(widest(0, false), widest(0, true));
    EXPECT_EQ(dlg->treeLabelWidth, fitted(0));
    EXPECT_EQ(dlg->treeValueWidth, fitted(1));

    // GetAllItems includes nested items, so closed branches inside closed branches are opened too.
    // Each one is opened with the Right key, as a user would.
    for (CColumnTreeCtrl::Item* item : tree.GetAllItems())
        if (!item->children.empty() && !item->expanded) {
            tree.SelectItem(item);
            tree.HandleKey(WXK_RIGHT);
        }
    WaitTicks(1);
    // With every branch open, the shown rows are all the rows, and the label column must follow
    // the now-wider text.
    EXPECT_EQ(widest(0, true), widest(0, false));
    EXPECT_EQ(dlg->treeLabelWidth, fitted(0));
}

TEST_F(CommandsTest, DiagnosticsButtonsRunTheirDialogsAndPollingGoesOn) {
    // Points the update list at a local port for the length of the loop; it is removed again after
    // the loop.
    setenv("ZEKO_UPDATE_LIST_URL", "http://127.0.0.1:9/none", 1);
    Open();
    SelectDevice(1001);
    std::vector<int> dialogs;
    std::vector<bool> overTheMainDialog;
    hook.answer = [&](wxDialog* dialog) {
        dialogs.push_back(dialog->GetId());
        overTheMainDialog.push_back(dialog->GetParent() == dlg);
        return dynamic_cast<wxFileDialog*>(dialog) ? wxID_CANCEL : wxID_OK;
    };
    for (int button : {1125, 1195, 1104, 1145, 1143}) {
        const unsigned ticks = dlg->refresh.Ticks();
        wxCommandEvent click(wxEVT_BUTTON, button);
        // Falls back to the dialog as the event object when no window has the button's id.
        click.SetEventObject(dlg->FindWindow(button) ? dlg->FindWindow(button) : dlg);
        dlg->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(dlg->refresh.ParametersRequested()) << button;
        // The polling starts again at once.
        EXPECT_TRUE(PumpUntil([&] { return dlg->refresh.Ticks() > ticks; }, 500)) << button;
    }
    unsetenv("ZEKO_UPDATE_LIST_URL");
    ASSERT_EQ(dialogs.size(), 5u);
    EXPECT_EQ(dialogs[0], 156); // general information
    EXPECT_EQ(dialogs[1], 474); // additional functions
    // Owned by the main dialog, over which they open.
    EXPECT_TRUE(overTheMainDialog[0]);
    EXPECT_TRUE(overTheMainDialog[1]);
}

TEST_F(CommandsTest, ConfigurationButtonsRunTheirDialogsForTheSelectedCamera) {
    Open();
    SelectDevice(1001);
    std::vector<std::string> dialogs;
    int cameraIdShown = -1;
    hook.answer = [&](wxDialog* dialog) {
        if (auto* info = dynamic_cast<SetCamID*>(dialog)) {
            dialogs.push_back("camera information");
            cameraIdShown = info->cameraId;
        } else if (dynamic_cast<ManualConfigDlg*>(dialog)) {
            dialogs.push_back("manual");
        } else if (dynamic_cast<NetworkConfigDlg*>(dialog)) {
            dialogs.push_back("network service");
        }
        return wxID_CANCEL;
    };
    // Buttons 1085, 1087 and 1175 open the camera information, manual and network service dialogs.
    // 1086 is the automatic configuration, which opens none of these dialogs.
    for (int button : {1085, 1087, 1175, 1086}) {
        const unsigned ticks = dlg->refresh.Ticks();
        wxCommandEvent click(wxEVT_BUTTON, button);
        click.SetEventObject(dlg->FindWindow(button));
        dlg->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(PumpUntil([&] { return dlg->refresh.Ticks() > ticks; }, 500)) << button;
    }
    EXPECT_EQ(dialogs, (std::vector<std::string>{"camera information", "manual", "network service"}));
    EXPECT_EQ(cameraIdShown, 2); // the camera ID column of the selected row
    // The automatic configuration gives the adapter's network to the camera and says so.
    ASSERT_EQ(Calls("zk_SetAutoCfgIpRange"), 1);
    EXPECT_EQ(Calls("zk_SetPersistentIpCfg"), 1);
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_EQ(hook.messages.back(), "Automatic configuration completed successfully  ");
}

TEST_F(CommandsTest, AboutShowsTheProgramVersion) {
    Open();
    // The box is built directly only to read its version text; it is not shown.
    CAboutDlg about(dlg);
    EXPECT_EQ(about.GetVersionText(), wxString("Zeko Camera Manager version ") + ZEKO_MANAGER_FILE_VERSION);
    // The dialog's context menu holds the About item; choosing it runs the box modally.
    const int before = static_cast<int>(hook.messages.size());
    bool aboutRan = false;
    hook.answer = [&](wxDialog* dialog) {
        aboutRan = aboutRan || dynamic_cast<CAboutDlg*>(dialog) != nullptr;
        return wxID_OK;
    };
    // Menu id 16 is the About item. It must run the box through the hook and add no message box.
    wxCommandEvent choose(wxEVT_MENU, 16);
    dlg->GetEventHandler()->ProcessEvent(choose);
    EXPECT_TRUE(aboutRan);
    EXPECT_EQ(static_cast<int>(hook.messages.size()), before);
}

} // namespace
