#include "tolvane/tests/ViewerTestSupport.h"

#include "tolvane/res/StringIds.h"

#include "pemblon/core/HelperFuncs.h"
#include "pemblon/strings/StringTable.h"
#include "platform/common/tests/DisplayChild.h"
#include "platform/common/tests/WindowManager.h"
#include "platform/zeko/TestPattern.h"
#include "platform/zeko/zeko_api.h"
#include "platform/zeko/zeko_sim_control.h"
#include "tolvane/HelpViewer.h"
#include "tolvane/LiveImage.h"
#include "tolvane/PictureWindow.h"
#include "tolvane/RecordDialog.h"
#include "tolvane/Tolvane_App.h"
#include "tolvane_model/Camera.h"

#include <cstdlib>
#include <fstream>
#include <gdk/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <memory>
#include <utility>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

using namespace Tolvane;
using namespace Tolvane::test;
using Tolvane_model::Camera;
using zeko::test::DisplayChild;

namespace {

bool isYellow(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) > 240 && image.GetGreen(x, y) > 240 && image.GetBlue(x, y) < 20;
}

int counterOnScreen(const wxImage& image) {
    return zeko::sim::TestPattern::decodeCounter(image.GetData(), image.GetWidth(), 3);
}

// The toolkit's criticals and warnings while the object lives, kept instead of printed. GTK logs
// both through GLib's structured log, so they are taken at its writer, which is set once for the
// program and passes everything else on.
class ToolkitMessages {
public:
    ToolkitMessages() {
        static const bool installed = (g_log_set_writer_func(write, nullptr, nullptr), true);
        (void)installed;
        active = this;
    }
    ~ToolkitMessages() { active = nullptr; }
    ToolkitMessages(const ToolkitMessages&) = delete;
    ToolkitMessages& operator=(const ToolkitMessages&) = delete;
    std::string texts;

private:
    static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            const std::string key = fields[i].key;
            const char* value = static_cast<const char*>(fields[i].value);
            if (key == "GLIB_DOMAIN" && value)
                domain = value;
            else if (key == "MESSAGE" && value)
                message = value;
        }
        const bool toolkit = domain == "Gtk" || domain == "Gdk";
        if (active && toolkit && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) {
            active->texts += domain + ": " + message + "\n";
            return G_LOG_WRITER_HANDLED;
        }
        return g_log_writer_default(level, fields, count, data);
    }
    static inline ToolkitMessages* active = nullptr;
};

} // namespace

// The main window started as the program starts it, under a window manager (which makes wx hold
// the first show back until the manager tells the frame's size) and without one.
class ViewerStart : public ViewerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            manager = std::make_unique<zeko::test::WindowManager>();
            if (!manager->Running())
                GTEST_SKIP() << "openbox is not installed";
        }
        messages = std::make_unique<ToolkitMessages>();
        ViewerTest::SetUp();
    }
    void TearDown() override {
        ViewerTest::TearDown();
        messages.reset();
        manager.reset();
    }
    std::unique_ptr<zeko::test::WindowManager> manager;
    std::unique_ptr<ToolkitMessages> messages;
};

INSTANTIATE_TEST_SUITE_P(Desktop, ViewerStart, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                         });

// The first layout is the window's own size: the tool bar and its box never get the 2 pixels
// of the toolkit's placeholder, and the window still opens maximised with 800 x 600 to go back to.
TEST_P(ViewerStart, TheMainWindowOpensWithoutToolkitWarnings) {
    const bool managed = GetParam();
    wxToolBar* tools = main->GetToolBar();
    ASSERT_NE(tools, nullptr);
    // Without a window manager nothing maximises the window: it keeps the size it was made with.
    EXPECT_TRUE(pumpUntil(
        [&] { return (!managed || main->IsMaximized()) && tools->GetSize().GetWidth() > 400; }, 5000));
    pump(300);
    if (managed) {
        EXPECT_EQ(main->GetSize(), wxGetClientDisplayRect().GetSize());
        EXPECT_EQ(tools->GetSize().GetWidth(), main->GetClientSize().GetWidth());
        main->Maximize(false);
        EXPECT_TRUE(
            pumpUntil([&] { return !main->IsMaximized() && main->GetSize() == wxSize(800, 600); }, 3000))
            << main->GetSize().GetWidth() << " x " << main->GetSize().GetHeight();
    } else {
        EXPECT_EQ(main->GetSize(), wxSize(800, 600));
    }
    EXPECT_EQ(main->GetMenuBar()->GetMenuCount(), 4u);
    EXPECT_EQ(messages->texts, "");
}

// Wheel steps over the live view scroll the camera image without a toolkit message each.
TEST_P(ViewerStart, TheWheelScrollsTheLiveViewQuietly) {
    startLive();
    wxScrolledWindow* view = main->getLiveView();
    ASSERT_TRUE(pumpUntil([&] { return view->GetClientSize().GetHeight() > 100; }, 3000));
    ASSERT_LT(view->GetClientSize().GetHeight(), Camera::getInstance()->getHeight());
    messages->texts.clear();
    wxUIActionSimulator mouse;
    mouse.MouseMove(view->GetScreenPosition() + wxPoint(100, 100));
    pump(100);
    for (int step = 0; step < 6; ++step) {
        runCommand("xdotool click 5");
        pump(50);
    }
    pump(200);
    EXPECT_GT(view->GetViewStart().y, 0);
    EXPECT_EQ(messages->texts, "");
}

// A minimised window shows nothing: its ticks take no image from the camera, until it is back.
TEST_P(ViewerStart, AMinimisedWindowTakesNoImage) {
    if (!GetParam())
        GTEST_SKIP() << "without a window manager nothing minimises a window";
    startLive();
    ASSERT_TRUE(pumpUntil([] { return journalCalls("zk_fn70") >= 3; }, 5000));
    const unsigned long window = GDK_WINDOW_XID(gtk_widget_get_window(main->GetHandle()));
    runCommand("xdotool windowminimize " + std::to_string(window));
    ASSERT_TRUE(pumpUntil([&] { return main->IsIconized(); }, 5000));
    pump(100); // a tick begun before
    const int taken = journalCalls("zk_fn70");
    pump(1000);
    EXPECT_EQ(journalCalls("zk_fn70"), taken);
    main->Iconize(false);
    EXPECT_TRUE(pumpUntil([&] { return journalCalls("zk_fn70") > taken; }, 5000));
}

// The child of the next test, on a display of its own: where the main window and its status bar
// stand on the screen as the viewer opens them, and whether the rate shows whole in French.
TEST_F(ViewerTest, DISABLED_NotesWhereTheMainWindowStands) {
    pumpUntil([&] { return main->IsShownOnScreen(); }, 3000);
    pump(300);
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    const auto inside = [&](const wxRect& rect) {
        return wxString::Format(wxT("%d x %d at %d, %d: %s"), rect.width, rect.height, rect.x, rect.y,
                                screen.Contains(rect) ? wxT("on the screen") : wxT("off the screen"));
    };
    DisplayChild::note(("window " + inside(main->GetScreenRect())).ToStdString());
    wxStatusBar* bar = main->GetStatusBar();
    DisplayChild::note(("status bar " + inside(bar->GetScreenRect())).ToStdString());
    command(MainWnd::ID_FRENCH);
    startLive();
    pumpUntil([&] { return !bar->GetStatusText(2).empty(); }, 5000);
    wxRect field;
    bar->GetFieldRect(2, field);
    const wxString rate = bar->GetStatusText(2);
    const int needed = bar->GetTextExtent(rate).GetWidth() + 8;
    DisplayChild::note(
        field.GetWidth() >= needed
            ? std::string("rate field whole")
            : wxString::Format(wxT("rate field %d for %d: "), field.GetWidth(), needed).utf8_string() +
                  rate.utf8_string());
    DisplayChild::note("shown");
}

// On a 640 x 480 screen the main window fits the screen, status bar and all: without a window
// manager it was made 800 x 600, its status bar below the screen's edge. With a window manager and
// without, the rate stays whole in French beside the longer help and state texts: it read
// "Fréquence d'imag…".
TEST(ViewerOnASmallScreen, TheMainWindowFitsTheScreen) {
    for (const bool managed : {false, true}) {
        DisplayChild::Options options;
        options.test = "ViewerTest.DISABLED_NotesWhereTheMainWindowStands";
        options.killDisplay = false;
        options.managed = managed;
        options.screen = "640x480x24";
        const DisplayChild child = DisplayChild::run(options);
        if (!child.display)
            GTEST_SKIP() << "Xvfb did not start";
        ASSERT_TRUE(child.shown) << child.stderrText;
        EXPECT_EQ(child.ending(), "exit 0") << child.happened << child.stderrText;
        if (!managed)
            EXPECT_NE(child.happened.find("window 640 x 480 at 0, 0: on the screen\nstatus bar "),
                      std::string::npos)
                << child.happened;
        EXPECT_NE(child.happened.find(": on the screen\nrate field whole\nshown\n"), std::string::npos)
            << managed << "\n"
            << child.happened;
    }
}

TEST_F(ViewerTest, StartsStoppedWithLiveCommandsDisabled) {
    EXPECT_FALSE(main->isLive());
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(1), text(ids::CameraStopped));
    EXPECT_FALSE(main->GetMenuBar()->IsEnabled(MainWnd::ID_GRAB));
    EXPECT_FALSE(main->GetMenuBar()->IsEnabled(MainWnd::ID_RECORD));
    EXPECT_FALSE(main->GetMenuBar()->IsEnabled(MainWnd::ID_PROPERTIES));
    EXPECT_EQ(main->GetTitle(), wxT("Tolvane - Dravolt sciences"));
    EXPECT_EQ(journalCalls("zk_InitCamera"), 0); // the camera waits for Live
    // Properties and record do nothing while the camera is off.
    command(MainWnd::ID_PROPERTIES);
    command(MainWnd::ID_RECORD);
    EXPECT_TRUE(main->askedNames.empty());
}

TEST_F(ViewerTest, LiveViewShowsTheMovingPatternWithYellowAroundASmallArea) {
    startLive();
    EXPECT_TRUE(main->GetMenuBar()->IsEnabled(MainWnd::ID_GRAB));
    EXPECT_TRUE(main->GetMenuBar()->IsChecked(MainWnd::ID_LIVE));
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(1), text(ids::Live));
    EXPECT_TRUE(main->GetStatusBar()->GetStatusText(2).StartsWith(text(ids::FrameRate) + wxT(" : ")));

    ASSERT_TRUE(grabScreen(main->getLiveView()).IsOk());
    // The frame number drawn at the top left, read back from the screen, goes up.
    int counter = 0;
    pumpUntil([&] { return (counter = counterOnScreen(grabScreen(main->getLiveView()))) > 0; }, 5000);
    EXPECT_GT(counter, 0);
    int later = counter;
    pumpUntil([&] { return (later = counterOnScreen(grabScreen(main->getLiveView()))) > counter; }, 5000);
    EXPECT_GT(later, counter);

    Camera::getInstance()->setAOI(320, 240);
    pump(300);
    const wxImage small = grabScreen(main->getLiveView());
    ASSERT_GE(small.GetWidth(), 400);
    ASSERT_GE(small.GetHeight(), 300);
    EXPECT_GT(counterOnScreen(small), later);
    EXPECT_TRUE(isYellow(small, 340, 100));
    EXPECT_TRUE(isYellow(small, 100, 260));
    EXPECT_FALSE(isYellow(small, 100, 100));

    command(MainWnd::ID_LIVE);
    EXPECT_FALSE(main->isLive());
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(2), wxEmptyString);
    EXPECT_FALSE(main->GetMenuBar()->IsEnabled(MainWnd::ID_GRAB));
    EXPECT_GT(journalCalls("zk_ExitCamera"), 0);
    EXPECT_TRUE(boxes->messages.empty());
}

// Scrolled to the right (and down), the view shows the pixels under it, not the frame's top left
// again: a colour camera, the same while a film runs, and a monochrome one whose grey the view
// converts itself. Each tick converts only that part of the image, the window's size.
TEST_F(ViewerTest, AViewScrolledRightShowsTheRightPartOfTheFrame) {
    for (const int row : {0, 1, 2}) {
        const bool color = row < 2, film = row == 1;
        SCOPED_TRACE(film ? "colour, film" : color ? "colour" : "monochrome");
        if (!color) {
            command(MainWnd::ID_LIVE);
            ASSERT_EQ(zksim_UseDescription("[camera]\nserial = 4103900099\nsensor = ZK5240-M\nwidth = 1280\n"
                                           "height = 1024\n"),
                      0);
        }
        if (film)
            Camera::getInstance()->startRecording(nullptr, (dir + "/scrolled.avi").c_str(), -1.0, -1.0, -1.0,
                                                  25);
        else
            startLive();
        main->Maximize(false);
        main->SetSize(800, 600);
        pump(200);
        wxScrolledWindow* view = main->getLiveView();
        view->Scroll(10000, color ? 0 : 10000); // as far as it goes
        pump(300);
        const wxPoint offset = view->CalcUnscrolledPosition(wxPoint(0, 0));
        ASSERT_GT(offset.x, 200);
        if (!color) {
            ASSERT_GT(offset.y, 200);
        }
        const wxImage screen = grabScreen(view);
        Camera* camera = Camera::getInstance();
        ASSERT_EQ(camera->isColor(), color);
        EXPECT_EQ(main->getLiveImage().getPart(),
                  wxRect(offset, view->GetClientSize())
                      .Intersect(wxRect(0, 0, camera->getWidth(), camera->getHeight())));
        const unsigned char* frame = camera->getActiveImage();
        ASSERT_NE(frame, nullptr);
        const int stride = camera->getMaxWidth();
        ASSERT_TRUE(screen.IsOk());
        // The bars and the ramp stand still from frame to frame; only the small marker moves.
        int same = 0, compared = 0;
        for (int y = screen.GetHeight() / 4; y < screen.GetHeight() && offset.y + y < camera->getMaxHeight();
             y += screen.GetHeight() / 4)
            for (int x = 0; x < screen.GetWidth() && offset.x + x < stride; ++x, ++compared) {
                const unsigned char* pixel =
                    frame + 3 * (static_cast<size_t>(offset.y + y) * stride + offset.x + x);
                same += std::abs(screen.GetRed(x, y) - pixel[0]) < 8 &&
                        std::abs(screen.GetGreen(x, y) - pixel[1]) < 8 &&
                        std::abs(screen.GetBlue(x, y) - pixel[2]) < 8;
            }
        if (!camera->isColor())
            std::free(const_cast<unsigned char*>(frame));
        if (film)
            camera->stopRecording();
        ASSERT_GT(compared, 300);
        EXPECT_GT(same, compared * 9 / 10)
            << same << " of " << compared << " at " << offset.x << ", " << offset.y;
    }
}

// No free camera (every one taken, or none there) is said so in the interface language, after
// the failed call.
TEST_F(ViewerTest, ACameraThatCannotStartIsReportedOnceAndLiveStaysOff) {
    for (const int language : {MainWnd::ID_FRENCH, MainWnd::ID_ENGLISH}) {
        command(language);
        boxes->messages.clear();
        zksim_InjectFailure("zk_InitCamera", ZK_NO_CAMERA_FOUND, 1);
        command(MainWnd::ID_LIVE);
        EXPECT_FALSE(main->isLive());
        ASSERT_EQ(boxes->messages.size(), 1u);
        EXPECT_TRUE(boxes->messages[0].Contains(wxT("zk_InitCamera")));
        ASSERT_FALSE(text(ids::NoFreeCamera).empty());
        EXPECT_TRUE(boxes->messages[0].EndsWith(wxT("97\n") + text(ids::NoFreeCamera))) << boxes->messages[0];
        EXPECT_FALSE(main->GetMenuBar()->IsEnabled(MainWnd::ID_GRAB));
    }
    startLive(); // the next try works
}

TEST_F(ViewerTest, ACameraErrorDuringTheTickStopsLiveAndIsShownOnce) {
    startLive();
    zksim_InjectFailure("zk_SetFrameRate", ZK_INVALID_PARAMETER, 0);
    pumpUntil([&] { return !main->isLive(); }, 2000);
    zksim_ClearFailures();
    EXPECT_FALSE(main->isLive());
    pump(400);
    ASSERT_EQ(boxes->messages.size(), 1u);
    EXPECT_TRUE(boxes->messages[0].Contains(wxT("zk_SetFrameRate")));
    EXPECT_FALSE(boxes->messages[0].Contains(text(ids::CameraGone).AfterFirst('%').Mid(1))); // still there
}

// Unplugging during live view names the failed call and says, in the interface language, that
// the camera is gone.
TEST_F(ViewerTest, AnUnpluggedCameraIsReportedAsGoneInTheInterfaceLanguage) {
    ZkSimCamera camera{};
    ASSERT_EQ(zksim_GetCamera(0, &camera), 0);
    for (const int language : {MainWnd::ID_FRENCH, MainWnd::ID_ENGLISH}) {
        command(language);
        boxes->messages.clear();
        startLive();
        zksim_SetCameraConnected(camera.deviceId, 0);
        pumpUntil([&] { return !main->isLive(); }, 2000);
        pump(200);
        zksim_SetCameraConnected(camera.deviceId, 1);
        ASSERT_EQ(boxes->messages.size(), 1u) << language;
        EXPECT_TRUE(boxes->messages[0].Contains(text(ids::CameraError).BeforeFirst('%')))
            << boxes->messages[0];
        EXPECT_TRUE(boxes->messages[0].Contains(wxT("zk_SetFrameRate"))) << boxes->messages[0];
        wxString gone = text(ids::CameraGone);
        ASSERT_TRUE(gone.Contains(wxT("%s")));
        const wxString name = Camera::getInstance()->getName().wxstr();
        ASSERT_FALSE(name.empty());
        gone.Replace(wxT("%s"), name);
        EXPECT_TRUE(boxes->messages[0].Contains(gone)) << boxes->messages[0];
    }
}

TEST_F(ViewerTest, LanguageSwitchRelabelsEverythingAndIsSaved) {
    startLive();
    command(MainWnd::ID_GRAB);
    ASSERT_EQ(main->getPictureWindows().size(), 1u);
    PictureWindow* picture = main->getPictureWindows()[0];

    command(MainWnd::ID_ENGLISH);
    EXPECT_EQ(main->getAuiManager().GetPane(picture).caption, wxT("Picture 1"));
    EXPECT_EQ(main->GetMenuBar()->GetMenuLabel(0), wxT("&File"));
    EXPECT_EQ(main->GetMenuBar()->GetLabel(MainWnd::ID_LIVE), wxT("Live"));
    EXPECT_EQ(picture->getZoomBox()->GetString(6), wxT("Fit"));
    EXPECT_NE(readFile(settingsPath()).find("<Language>English</Language>"), std::string::npos);

    command(MainWnd::ID_FRENCH);
    EXPECT_EQ(main->GetMenuBar()->GetMenuLabel(0), wxT("&Fichier"));
    EXPECT_EQ(main->GetMenuBar()->GetMenuLabel(1), wxString::FromUTF8("&Caméra"));
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(1), wxT("Direct"));
    EXPECT_EQ(picture->getZoomBox()->GetString(6), wxT("Ajuster"));
    EXPECT_EQ(main->getAuiManager().GetPane(main->getLiveView()).caption, wxT("Direct"));
    EXPECT_EQ(main->getAuiManager().GetPane(picture).caption, wxT("Image 1"));
    EXPECT_NE(readFile(settingsPath()).find("<Language>French</Language>"), std::string::npos);
    EXPECT_TRUE(main->GetMenuBar()->IsChecked(MainWnd::ID_FRENCH));
}

TEST_F(ViewerTest, RecordProposesTheNextFreeNameAndAsksBeforeReplacingACompletedName) {
    startLive();
    main->setLastFolder(wxString(dir));
    main->answers.push_back({wxString(dir + "/film"), 0});
    int dialogs = 0;
    main->driveRecordDialog = [&](RecordDialog& dialog) {
        ++dialogs;
        dialog.EndModal(wxID_CANCEL);
    };
    command(MainWnd::ID_RECORD);
    ASSERT_EQ(main->askedNames.size(), 1u);
    EXPECT_EQ(main->askedNames[0], wxT("Tolvane0.avi"));
    EXPECT_EQ(main->offeredWildcards[0], wxT("Films AVI (*.avi)|*.avi"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(main->replaceQuestions, 0);

    std::ofstream(dir + "/film.avi") << "old";
    main->replace = false;
    main->answers.push_back({wxString(dir + "/film"), 0});
    command(MainWnd::ID_RECORD);
    EXPECT_EQ(main->replaceQuestions, 1);
    EXPECT_EQ(dialogs, 1); // not replaced: no recording
    EXPECT_EQ(readFile(dir + "/film.avi"), "old");

    command(MainWnd::ID_ENGLISH);
    command(MainWnd::ID_RECORD); // the chooser cancelled
    EXPECT_EQ(main->offeredWildcards.back(), wxT("AVI films (*.avi)|*.avi"));
}

TEST_F(ViewerTest, HelpStartsTheViewerOrSaysItCannot) {
    setenv("TOLVANE_HELP_VIEWER", "true", 1);
    command(MainWnd::ID_HELP);
    EXPECT_TRUE(boxes->messages.empty());
    setenv("TOLVANE_HELP_VIEWER", "/nonexistent/viewer", 1);
    command(MainWnd::ID_HELP);
    unsetenv("TOLVANE_HELP_VIEWER");
    ASSERT_EQ(boxes->messages.size(), 1u);
    EXPECT_TRUE(boxes->messages[0].Contains(text(ids::HelpViewerMissing)));
    EXPECT_TRUE(wxFileExists(PBN::HelperFuncs::getAppDir().wxstr() + wxT("doc/Tolvane help.chm")));
}

TEST_F(ViewerTest, ABrokenStringTableIsReportedOnce) {
    const std::string broken = dir + "/broken.xml";
    std::ofstream(broken) << "<strings><item id='1'>";
    PBN::Strings::StringTable::destroy();
    EXPECT_FALSE(Tolvane_App::loadStringTable(PBN::Strings::ostring(broken.c_str())));
    ASSERT_EQ(boxes->messages.size(), 1u);
    EXPECT_EQ(boxes->messages[0], wxT("Error while loading string table."));
    EXPECT_EQ(text(ids::Live), wxEmptyString);
}

TEST_F(ViewerTest, AboutNamesTheCamera) {
    startLive();
    command(MainWnd::ID_ABOUT);
    ASSERT_EQ(boxes->messages.size(), 1u);
    EXPECT_TRUE(boxes->messages[0].StartsWith(wxT("Tolvane v. 1.3.\n\nCamera used: ZK1480-C\n\n")));
}

TEST_F(ViewerTest, StatusFieldsShowTheirTextsWholeInBothLanguages) {
    for (const int language : {MainWnd::ID_FRENCH, MainWnd::ID_ENGLISH}) {
        command(language);
        wxStatusBar* bar = main->GetStatusBar();
        wxRect help, state;
        ASSERT_TRUE(bar->GetFieldRect(0, help));
        ASSERT_TRUE(bar->GetFieldRect(1, state));
        for (const unsigned id : {7u, 10u, 25u, 52u, 15u, 74u, 8u})
            EXPECT_GE(help.GetWidth(), bar->GetTextExtent(text(id)).GetWidth() + 8) << text(id);
        for (const unsigned id : {9u, 4u, 62u, 71u})
            EXPECT_GE(state.GetWidth(), bar->GetTextExtent(text(id)).GetWidth() + 8) << text(id);
    }
}

// Live has its own tool picture: no red dot like the record button's.
TEST_F(ViewerTest, TheLiveToolHasItsOwnPicture) {
    wxImage live(wxString(PBN::HelperFuncs::getAppDir().wxstr() + wxT("res/live.bmp")), wxBITMAP_TYPE_BMP);
    wxImage record(wxString(PBN::HelperFuncs::getAppDir().wxstr() + wxT("res/record.png")),
                   wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(live.IsOk());
    ASSERT_TRUE(record.IsOk());
    auto reds = [](const wxImage& image) {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                count += image.GetRed(x, y) > 150 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
        return count;
    };
    EXPECT_GT(reds(record), 0);
    EXPECT_EQ(reds(live), 0);
}

// Error boxes are captioned in the interface language.
TEST_F(ViewerTest, TheErrorCaptionFollowsTheLanguage) {
    for (const int language : {MainWnd::ID_FRENCH, MainWnd::ID_ENGLISH}) {
        command(language);
        zksim_InjectFailure("zk_InitCamera", ZK_NO_CAMERA_FOUND, 1);
        command(MainWnd::ID_LIVE);
    }
    ASSERT_EQ(boxes->captions.size(), 2u);
    EXPECT_EQ(boxes->captions[0], wxT("Erreur"));
    EXPECT_EQ(boxes->captions[1], wxT("Exception"));
}

// After Live off the state field says so with text 71, the text the main window's Live command
// gives it.
TEST_F(ViewerTest, LiveOffShowsTheStopText) {
    startLive();
    command(MainWnd::ID_LIVE);
    EXPECT_FALSE(main->isLive());
    EXPECT_EQ(main->GetStatusBar()->GetStatusText(1), text(ids::Stop));
}

// The live view's conversion, fast path and tail alike, gives 0x00RRGGBB at every row width, from
// R, G, B and from a film's B, G, R.
TEST(LiveImage, RowsBecomeNativePixelsAtEveryWidth) {
    std::vector<unsigned char> rgb(3 * 64);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(i * 7 + 3);
    for (const bool blueFirst : {false, true})
        for (int width = 1; width <= 64; ++width) {
            std::vector<uint32_t> out(static_cast<size_t>(width) + 1, 0xDEADBEEF);
            LiveImage::convertRow(rgb.data(), out.data(), width, blueFirst);
            const int red = blueFirst ? 2 : 0;
            for (int i = 0; i < width; ++i)
                ASSERT_EQ(out[i], (uint32_t{rgb[3 * i + red]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) |
                                      rgb[3 * i + 2 - red])
                    << blueFirst << " " << width << " " << i;
            EXPECT_EQ(out[width], 0xDEADBEEF) << width; // nothing written past the row
        }
}

// A part of the image, grey, colour or a film's B, G, R, gives the very pixels the whole image
// converted gives there (a grey pixel as three equal channels), at the offsets and sizes a
// scrolled view asks for.
TEST(LiveImage, APartGivesThePixelsOfTheWholeImage) {
    constexpr int width = 37, height = 11;
    std::vector<unsigned char> grey(static_cast<size_t>(width) * height), rgb(3 * grey.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(i * 7 + 3);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<unsigned char>(i * 13 + 5);
    std::vector<unsigned char> bgr = rgb;
    for (size_t i = 0; i < bgr.size(); i += 3)
        std::swap(bgr[i], bgr[i + 2]);
    for (const int pixelBytes : {1, 3, -3}) { // -3: B, G, R
        std::vector<unsigned char> whole = rgb;
        if (pixelBytes == 1)
            for (size_t i = 0; i < grey.size(); ++i)
                whole[3 * i] = whole[3 * i + 1] = whole[3 * i + 2] = grey[i];
        std::vector<uint32_t> full(grey.size());
        for (int y = 0; y < height; ++y)
            LiveImage::convertRow(&whole[3 * static_cast<size_t>(y) * width],
                                  &full[static_cast<size_t>(y) * width], width);
        for (const wxRect& part : {wxRect(0, 0, width, height), wxRect(1, 2, 20, 3), wxRect(17, 0, 20, 11),
                                   wxRect(5, 4, 32, 7), wxRect(36, 10, 1, 1)}) {
            const int stride = part.width + 3; // a surface's rows may be longer than the part
            std::vector<uint32_t> out(static_cast<size_t>(stride) * part.height, 0xDEADBEEF);
            LiveImage::convertPart(pixelBytes == 1   ? grey.data()
                                   : pixelBytes == 3 ? rgb.data()
                                                     : bgr.data(),
                                   std::abs(pixelBytes), pixelBytes < 0, width, part,
                                   reinterpret_cast<unsigned char*>(out.data()), stride * 4);
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < stride; ++x)
                    ASSERT_EQ(out[static_cast<size_t>(y) * stride + x],
                              x < part.width ? full[static_cast<size_t>(part.y + y) * width + part.x + x]
                                             : 0xDEADBEEF)
                        << pixelBytes << " bytes, part at " << part.x << ", " << part.y << ": " << x << ", "
                        << y;
        }
    }
}
