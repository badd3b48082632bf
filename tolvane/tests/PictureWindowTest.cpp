#include "tolvane/tests/ViewerTestSupport.h"

#include "tolvane/res/StringIds.h"

#include "platform/zeko/TestPattern.h"
#include "platform/zeko/zeko_api.h"
#include "platform/zeko/zeko_sim_control.h"
#include "tolvane/PictureWindow.h"
#include "tolvane_model/Camera.h"
#include "tolvane_model/CameraListener.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

using namespace Tolvane;
using namespace Tolvane::test;
using Tolvane_model::Camera;

namespace {

// ThreadSanitizer keeps a shadow of each byte the program writes, so that resident memory
// counts every copy more than once: memory is measured in the other trees.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VIEWER_TEST_SHADOWS_EVERY_BYTE
#endif
#endif
#ifdef VIEWER_TEST_SHADOWS_EVERY_BYTE
constexpr bool kShadowsEveryByte = true;
#else
constexpr bool kShadowsEveryByte = false;
#endif

long residentKB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

class PictureTest : public ViewerTest {
protected:
    PictureWindow* grab() {
        command(MainWnd::ID_GRAB);
        pump(50);
        return main->getPictureWindows().empty() ? nullptr : main->getPictureWindows().back();
    }
    // A grab of the camera's area set to width x height; null when the picture has another size.
    PictureWindow* grabOfSize(int width, int height) {
        Camera::getInstance()->setAOI(width, height);
        pump(150);
        PictureWindow* picture = grab();
        return picture && picture->getPicture().getSize() == wxSize(width, height) ? picture : nullptr;
    }
    void typeZoom(PictureWindow* picture, const wxString& typed) {
        picture->getZoomBox()->ChangeValue(typed);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, PictureWindow::ID_ZOOM);
        enter.SetEventObject(picture->getZoomBox());
        picture->getZoomBox()->GetEventHandler()->ProcessEvent(enter);
    }
    void selectZoom(PictureWindow* picture, int index) {
        picture->getZoomBox()->SetSelection(index);
        wxCommandEvent selected(wxEVT_COMBOBOX, PictureWindow::ID_ZOOM);
        selected.SetInt(index);
        selected.SetEventObject(picture->getZoomBox());
        picture->getZoomBox()->GetEventHandler()->ProcessEvent(selected);
    }
    void save(PictureWindow* picture) {
        wxCommandEvent tool(wxEVT_MENU, PictureWindow::ID_SAVE);
        picture->GetEventHandler()->ProcessEvent(tool);
    }
};

} // namespace

TEST_F(PictureTest, GrabsAreNumberedByTheListAfterClosedPanes) {
    startLive();
    for (int i = 1; i <= 3; ++i)
        ASSERT_NE(grab(), nullptr);
    auto caption = [&](PictureWindow* w) { return main->getAuiManager().GetPane(w).caption; };
    EXPECT_EQ(caption(main->getPictureWindows()[2]), text(ids::Picture) + wxT(" 3"));
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetPane(&main->getAuiManager().GetPane(main->getPictureWindows()[1]));
    main->GetEventHandler()->ProcessEvent(close);
    ASSERT_EQ(main->getPictureWindows().size(), 2u);
    PictureWindow* again = grab();
    EXPECT_EQ(caption(again), text(ids::Picture) + wxT(" 3"));
    EXPECT_TRUE(main->getAuiManager().GetPane(again).IsFloating());
}

// A grab of a large monochrome sensor's area keeps the camera's grey pixels of that area, copied
// once: the program's memory grows by that copy and what the window shows, less than an RGB copy
// of the area, where an RGB copy of the whole sensor, a copy of the area, a bitmap of it and an
// image made back from that took five times as much. The picture is the area's rows of the
// camera's image, shown in grey.
TEST_F(PictureTest, AGrabOfAMonochromeAreaKeepsOneGreyCopy) {
    ASSERT_EQ(zksim_UseDescription("[camera]\nserial = 4103900099\nsensor = ZK5240-M\nwidth = 8192\n"
                                   "height = 8192\ndevice_id = 1001\nmac = 02-5A-4B-00-10-99\n"),
              0)
        << zksim_DescriptionError();
    startLive();
    Camera* camera = Camera::getInstance();
    ASSERT_FALSE(camera->isColor());
    camera->setAOI(4096, 8192);
    pump(300);
    // The camera's memory holds an image of the new area before the measure starts: the simulated
    // camera writes an image when it is read, and on a loaded machine the live view may not have
    // read one yet, so that its first pages would be counted as the grab's.
    ASSERT_TRUE(camera->readLatestImage([](const unsigned char*) {}));
    if (!(std::ofstream("/proc/self/clear_refs") << "5"))
        GTEST_SKIP() << "the peak resident memory cannot be reset";
    const long before = residentKB("VmRSS:");
    PictureWindow* picture = grab();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return picture->getDrawnBitmap().IsOk(); }, 5000));
    const long grown = residentKB("VmHWM:") - before, rgb = 4096L * 8192 * 3 / 1024;
    if (!kShadowsEveryByte)
        EXPECT_LT(grown, rgb) << "kB grown; the area's RGB size is " << rgb << " kB";

    const Picture& grabbed = picture->getPicture();
    ASSERT_TRUE(grabbed.isGrey());
    ASSERT_EQ(grabbed.getSize(), wxSize(4096, 8192));
    const wxImage shown = picture->getDrawnBitmap().ConvertToImage();
    const wxImage grey = grabbed.part(wxRect(shown.GetSize()));
    ASSERT_EQ(grey.GetSize(), shown.GetSize());
    EXPECT_EQ(std::memcmp(grey.GetData(), shown.GetData(), size_t(shown.GetWidth()) * shown.GetHeight() * 3),
              0);
    // The camera's image of the same number: a grab taken as the next image came is taken again.
    const auto counter = [](const unsigned char* image, int stride) {
        return zeko::sim::TestPattern::decodeCounter(image, stride, 1);
    };
    for (int attempt = 0;; ++attempt) {
        const Picture& taken = main->getPictureWindows().back()->getPicture();
        int number = 0;
        char* memory = nullptr;
        char* latest = nullptr;
        ASSERT_EQ(zk_fn70(camera->getCamHandle(), &number, &memory, &latest), 0);
        const auto* image = reinterpret_cast<const unsigned char*>(latest);
        if (counter(taken.getData(), 4096) != counter(image, 8192) && attempt < 5) {
            ASSERT_NE(grab(), nullptr);
            continue;
        }
        size_t differences = 0;
        for (size_t y = 0; y < 8192; ++y)
            differences += std::memcmp(taken.getData() + y * 4096, image + y * 8192, 4096) != 0;
        EXPECT_EQ(differences, 0u);
        const wxImage part = taken.part(wxRect(5, 3, 10, 2));
        EXPECT_EQ(part.GetRed(2, 0), image[3 * 8192 + 7]);
        EXPECT_EQ(part.GetGreen(2, 0), image[3 * 8192 + 7]);
        EXPECT_EQ(part.GetBlue(2, 0), image[3 * 8192 + 7]);
        break;
    }

    // Fitted into the window, the picture is scaled from a sample of its pixels: no RGB image of
    // the whole is made for it.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long shownBefore = residentKB("VmRSS:");
    selectZoom(picture, 6);
    ASSERT_TRUE(pumpUntil([&] { return picture->getDrawnBitmap().IsOk(); }, 5000));
    EXPECT_LT(residentKB("VmHWM:") - shownBefore, rgb / 4) << "kB grown by the fitted picture";
    EXPECT_EQ(picture->getDrawnBitmap().GetSize(), picture->getShownSize());

    // Saved, a small grey picture is the camera's grey in three equal channels.
    camera->setAOI(64, 48);
    pump(150);
    PictureWindow* small = grab();
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->getPicture().getSize(), wxSize(64, 48));
    main->answers.push_back({wxString(dir + "/grey.png"), 3});
    save(small);
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(wxString(dir + "/grey.png"), wxBITMAP_TYPE_PNG));
    ASSERT_EQ(saved.GetSize(), wxSize(64, 48));
    const unsigned char* pixels = small->getPicture().getData();
    size_t wrong = 0;
    for (int i = 0; i < 64 * 48; ++i)
        wrong += saved.GetData()[3 * i] != pixels[i] || saved.GetData()[3 * i + 1] != pixels[i] ||
                 saved.GetData()[3 * i + 2] != pixels[i];
    EXPECT_EQ(wrong, 0u);
}

// A grab while a film is recorded keeps the camera's colours: the film's own copy of the image, in
// the film's order, is turned back into R, G, B. A point inside the yellow bar, which neither the
// frame number nor the moving square reaches, stays yellow.
TEST_F(PictureTest, AGrabDuringAFilmKeepsTheColours) {
    startLive();
    Camera* camera = Camera::getInstance();
    Tolvane_model::CameraListener listener;
    camera->startRecording(&listener, PBN::Strings::ostring((dir + "/film.avi").c_str()), -1.0,
                           camera->getFrameRate(), 2048.0, 25);
    ASSERT_TRUE(pumpUntil([] { return zksim_JournalCount("zkavi_AddFrame") >= 2; }, 10000));
    PictureWindow* picture = grab();
    camera->stopRecording();
    camera->removeListener(&listener);
    ASSERT_NE(picture, nullptr);
    const wxImage point = picture->getPicture().part(wxRect(200, 40, 1, 1));
    ASSERT_TRUE(point.IsOk());
    EXPECT_GT(point.GetRed(0, 0), 200);
    EXPECT_GT(point.GetGreen(0, 0), 150);
    EXPECT_LT(point.GetBlue(0, 0), 60);
}

// A grabbed picture floats over the live area, clear of the menus and the tool bar.
TEST_F(PictureTest, APictureOpensOverTheLiveArea) {
    startLive();
    PictureWindow* picture = grab();
    ASSERT_NE(picture, nullptr);
    pump(100);
    const wxRect live(main->getLiveView()->GetScreenPosition(), main->getLiveView()->GetSize());
    const wxPoint at = main->getAuiManager().GetPane(picture).floating_pos;
    EXPECT_TRUE(live.Contains(at)) << at.x << "," << at.y << " outside " << live.x << "," << live.y;
    wxWindow* frame = picture->GetParent();
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->GetScreenPosition().y, live.GetTop());
}

TEST_F(PictureTest, ZoomChoicesTypedValuesAndBounds) {
    startLive();
    PictureWindow* picture = grabOfSize(64, 48);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getShownSize(), wxSize(64, 48)); // starts at 100 %
    EXPECT_EQ(picture->getZoomBox()->GetValue(), wxT("100 %"));

    selectZoom(picture, 5); // 50 %
    EXPECT_EQ(picture->getShownSize(), wxSize(32, 24));
    // Every second pixel of every second row, as the camera gave them.
    ASSERT_TRUE(pumpUntil([&] { return picture->getDrawnBitmap().IsOk(); }, 5000));
    const wxImage half = picture->getDrawnBitmap().ConvertToImage(), whole = picture->getPicture().toImage();
    ASSERT_EQ(half.GetSize(), wxSize(32, 24));
    for (const wxPoint at : {wxPoint(0, 0), wxPoint(5, 3), wxPoint(31, 23)})
        EXPECT_EQ(wxColour(half.GetRed(at.x, at.y), half.GetGreen(at.x, at.y), half.GetBlue(at.x, at.y)),
                  wxColour(whole.GetRed(2 * at.x, 2 * at.y), whole.GetGreen(2 * at.x, 2 * at.y),
                           whole.GetBlue(2 * at.x, 2 * at.y)))
            << at.x << "," << at.y;

    typeZoom(picture, wxT("150"));
    EXPECT_EQ(picture->getZoomBox()->GetValue(), wxT("150 %"));
    EXPECT_EQ(picture->getShownSize(), wxSize(96, 72));

    typeZoom(picture, wxT("100000")); // bounded to 1000 %
    EXPECT_EQ(picture->getZoomBox()->GetValue(), wxT("1000 %"));
    EXPECT_EQ(picture->getShownSize(), wxSize(640, 480));
    EXPECT_EQ(picture->getView()->GetVirtualSize(), wxSize(640, 480));

    typeZoom(picture, wxT("12,5")); // either decimal separator
    EXPECT_EQ(picture->getShownSize(), wxSize(8, 6));
    typeZoom(picture, wxT("1000.0"));
    EXPECT_EQ(picture->getShownSize(), wxSize(640, 480));

    typeZoom(picture, wxT("many")); // not a number: the zoom stays
    EXPECT_EQ(picture->getShownSize(), wxSize(640, 480));

    selectZoom(picture, 6); // fit
    const wxSize client = picture->getView()->GetClientSize();
    const double scale = std::min(client.GetWidth() / 64.0, client.GetHeight() / 48.0);
    EXPECT_EQ(picture->getShownSize().GetWidth(), static_cast<int>(64 * scale));
}

// A 1000 % zoom of a tall picture scales only what the view shows, and shows the right pixels.
TEST_F(PictureTest, TheLargestZoomDrawsOnlyWhatTheWindowShows) {
    startLive();
    PictureWindow* picture = grabOfSize(640, 1024);
    ASSERT_NE(picture, nullptr);
    typeZoom(picture, wxT("1000"));
    EXPECT_EQ(picture->getShownSize(), wxSize(6400, 10240));
    EXPECT_EQ(picture->getView()->GetVirtualSize(), wxSize(6400, 10240));
    wxScrolledWindow* view = picture->getView();
    view->Scroll(3003, 5007);
    // The scrolled view is painted when the toolkit next draws, which a loaded machine can put
    // off past the grab's own short wait.
    ASSERT_TRUE(pumpUntil([&] { return picture->getDrawnBitmap().IsOk(); }, 5000));
    const wxImage screen = grabScreen(view);
    const wxSize client = view->GetClientSize();
    ASSERT_TRUE(picture->getDrawnBitmap().IsOk());
    // At most one source pixel more on each side than the window.
    EXPECT_LE(picture->getDrawnBitmap().GetWidth(), client.GetWidth() + 20);
    EXPECT_LE(picture->getDrawnBitmap().GetHeight(), client.GetHeight() + 20);
    ASSERT_TRUE(screen.IsOk());
    const wxPoint origin = view->CalcUnscrolledPosition(wxPoint(0, 0));
    for (const wxPoint at :
         {wxPoint(0, 0), wxPoint(37, 12), wxPoint(client.GetWidth() / 2, client.GetHeight() / 3)}) {
        const wxPoint source((origin.x + at.x) / 10, (origin.y + at.y) / 10);
        const wxImage image = picture->getPicture().toImage();
        EXPECT_EQ(
            wxColour(screen.GetRed(at.x, at.y), screen.GetGreen(at.x, at.y), screen.GetBlue(at.x, at.y)),
            wxColour(image.GetRed(source.x, source.y), image.GetGreen(source.x, source.y),
                     image.GetBlue(source.x, source.y)))
            << "at " << at.x << "," << at.y;
    }
}

// The zoom box shows a typed value whole, "%" included, in either language, and stays wide
// enough after the language changes under an open picture.
TEST_F(PictureTest, TheZoomBoxShowsTypedValuesWholeInBothLanguages) {
    startLive();
    auto fits = [](wxComboBox* box, const wxString& value) {
        return box->GetSizeFromTextSize(box->GetTextExtent(value).GetWidth()).GetWidth() <=
               box->GetSize().GetWidth();
    };
    PictureWindow* first = nullptr;
    for (const int language : {MainWnd::ID_FRENCH, MainWnd::ID_ENGLISH}) {
        command(language);
        const wxString point = language == MainWnd::ID_FRENCH ? wxT(",") : wxT(".");
        for (PictureWindow* picture : {grab(), first}) {
            if (!picture)
                continue;
            typeZoom(picture, wxT("150.5"));
            wxComboBox* box = picture->getZoomBox();
            EXPECT_EQ(box->GetValue(), wxT("150") + point + wxT("5 %"));
            EXPECT_TRUE(fits(box, box->GetValue())) << box->GetValue() << " in " << box->GetSize().GetWidth();
            EXPECT_TRUE(fits(box, wxT("888") + point + wxT("888 %"))) << box->GetSize().GetWidth();
            EXPECT_TRUE(fits(box, text(ids::ZoomFit))) << box->GetSize().GetWidth();
        }
        if (!first)
            first = main->getPictureWindows().front();
    }
}

TEST_F(PictureTest, SavesTheFullSizePictureInEachFormat) {
    startLive();
    Camera::getInstance()->setAOI(640, 480);
    pump(150);
    PictureWindow* picture = grab();
    ASSERT_NE(picture, nullptr);
    selectZoom(picture, 5); // shown at 50 %: saved at full size all the same
    main->setLastFolder(wxString(dir));
    const char* formats[] = {"BMP", "JPEG", "TIFF", "PNG"};
    const char* extensions[] = {"bmp", "jpg", "tif", "png"};
    for (int i = 0; i < 4; ++i) {
        // The proposed name without extension is accepted as it stands, with the type chosen.
        main->answers.push_back({wxString(dir) + wxString::Format(wxT("/Tolvane%d"), i), i});
        save(picture);
        const std::string file = dir + "/Tolvane" + std::to_string(i) + "." + extensions[i];
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(main->askedNames.back(), wxString::Format(wxT("Tolvane%d"), i));
        wxImage back;
        ASSERT_TRUE(back.LoadFile(file));
        EXPECT_EQ(back.GetSize(), wxSize(640, 480));
        const std::string identified = runCommand("identify '" + file + "' 2>&1");
        EXPECT_NE(identified.find(std::string(" ") + formats[i]), std::string::npos) << identified;
        EXPECT_NE(identified.find(" 640x480 "), std::string::npos) << identified;
        EXPECT_EQ(main->getLastPictureExtension(), extensions[i]);
    }
    // The next save offers the last type.
    main->answers.push_back({wxString(dir + "/upper.PNG"), 0});
    save(picture);
    EXPECT_EQ(main->offeredFilters.back(), 3);
    EXPECT_NE(runCommand("identify '" + dir + "/upper.PNG'").find(" PNG 640x480 "), std::string::npos);
    EXPECT_TRUE(boxes->messages.empty());
}

TEST_F(PictureTest, AnUnknownTypeOrAReplacedNameIsNeverSavedSilently) {
    startLive();
    PictureWindow* picture = grab();
    ASSERT_NE(picture, nullptr);
    main->answers.push_back({wxString(dir + "/picture.gif"), 0});
    save(picture);
    EXPECT_FALSE(std::filesystem::exists(dir + "/picture.gif"));
    ASSERT_EQ(boxes->messages.size(), 1u);
    EXPECT_TRUE(boxes->messages[0].Contains(text(ids::InvalidFileName)));

    std::ofstream(dir + "/kept.png") << "old";
    main->replace = false;
    main->answers.push_back({wxString(dir + "/kept"), 3});
    save(picture);
    EXPECT_EQ(main->replaceQuestions, 1);
    EXPECT_EQ(readFile(dir + "/kept.png"), "old");
    main->replace = true;
    main->answers.push_back({wxString(dir + "/kept"), 3});
    save(picture);
    EXPECT_NE(runCommand("identify '" + dir + "/kept.png'").find(" PNG "), std::string::npos);
}

TEST_F(PictureTest, CopyPutsTheFullPictureOnTheClipboard) {
    startLive();
    Camera::getInstance()->setAOI(320, 240);
    pump(100);
    PictureWindow* picture = grab();
    ASSERT_NE(picture, nullptr);
    wxCommandEvent tool(wxEVT_MENU, PictureWindow::ID_COPY);
    picture->GetEventHandler()->ProcessEvent(tool);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetSize(), wxSize(320, 240));
}

// Alt+F pressed while a floating picture has the focus opens the main window's File menu, which
// Escape closes again.
TEST_F(PictureTest, AltFOpensTheFileMenuFromAFloatingPicture) {
    startLive();
    PictureWindow* picture = grab();
    ASSERT_NE(picture, nullptr);
    wxWindow* floating = wxGetTopLevelParent(picture);
    ASSERT_NE(floating, main);
    floating->Raise();
    picture->getZoomBox()->SetFocus();
    ASSERT_TRUE(waitForKeyboard(floating));
    wxMenu* file = main->GetMenuBar()->GetMenu(0);
    int opened = 0, closed = 0;
    main->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        opened += event.GetMenu() == file;
        event.Skip();
    });
    main->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
        closed += event.GetMenu() == file;
        event.Skip();
    });
    wxUIActionSimulator keys;
    keys.Char('f', wxMOD_ALT);
    EXPECT_TRUE(pumpUntil([&] { return opened > 0; }, 3000));
    keys.Char(WXK_ESCAPE);
    EXPECT_TRUE(pumpUntil([&] { return closed > 0; }, 3000));
    EXPECT_EQ(picture->getZoomBox()->GetValue(), wxT("100 %")) << "the letter reached the zoom box";
}

// Figures, not a check: run with --gtest_also_run_disabled_tests to see what a 1000 % zoom of a
// 640 x 1024 picture costs in time and memory.
TEST_F(PictureTest, DISABLED_MeasureTheLargestZoom) {
    startLive();
    PictureWindow* picture = grabOfSize(640, 1024);
    ASSERT_NE(picture, nullptr);
    main->getAuiManager().GetPane(picture).FloatingSize(700, 600);
    main->getAuiManager().Update();
    pump(200);
    const long before = residentKB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    typeZoom(picture, wxT("1000"));
    const auto zoomed = std::chrono::steady_clock::now();
    picture->getView()->Scroll(3000, 5000);
    picture->getView()->Update();
    const auto scrolled = std::chrono::steady_clock::now();
    const long after = residentKB("VmRSS:");
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("1000 %%: zoom and paint %.1f ms, scroll and paint %.1f ms, RSS %ld -> %ld kB, peak %ld kB\n",
                ms(start, zoomed), ms(zoomed, scrolled), before, after, residentKB("VmHWM:"));
}
