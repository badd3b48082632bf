// The custom controls on a real display (run under xvfb-run).
#include "camera_manager/core/controls/CColumnTreeWnd.h"
#include "camera_manager/core/controls/CustomListCtrl.h"
#include "camera_manager/core/controls/CustomListCtrlColor.h"
#include "camera_manager/core/controls/WindowBehaviour.h"
#include "camera_manager/core/dialogs/CCustomDialog.h"
#include "camera_manager/core/dialogs/DlgProgress.h"
#include "camera_manager/core/dialogs/DlgProgress2.h"
#include "camera_manager/core/rules/ColumnTreeRules.h"
#include "camera_manager/tests/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/headerctrl.h>
#include <wx/statbox.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Item = CColumnTreeCtrl::Item;

// A frame holding the control under test; records the tree notifications it receives.
class Host : public wxFrame {
public:
    // Places the frame at the origin with a fixed size so click and screen coordinates in the
    // tests are predictable. It records every notification of the four column-tree event types
    // with the id of the window that sent it, and every key code that reaches the frame, so tests
    // can see what arrived at the parent.
    Host() : wxFrame(nullptr, wxID_ANY, wxT("host"), wxPoint(0, 0), wxSize(600, 400)) {
        // Each lambda captures its own copy of type, so each binding records the type it was bound
        // for. Notifications are kept in arrival order, and the double-click test relies on that
        // order.
        for (auto type : {EVT_COLUMNTREE_SELCHANGED, EVT_COLUMNTREE_ITEMEXPANDING, EVT_COLUMNTREE_SETFOCUS,
                          EVT_COLUMNTREE_DBLCLK})
            Bind(type, [this, type](wxCommandEvent& e) { events.push_back({type, e.GetId()}); });
        // wxKeyEvent does not travel to parent windows by itself, so a key code recorded here
        // shows that a child control passed the key on.
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { keys.push_back(e.GetKeyCode()); });
    }
    // Pairs of event type and sender id, in arrival order. Tests clear this list before an action
    // so they count only that action's notifications.
    std::vector<std::pair<wxEventType, int>> events;
    std::vector<int> keys;
    // Linear count of the recorded notifications of one type; gives 0 when none arrived.
    int Count(wxEventType type) const {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](auto& e) { return e.first == type; }));
    }
};

// Builds Device > General > two firmware leaves and Device > Network > one MAC leaf in a
// two-column window. General and Device are expanded and Network is not, so five of the six items
// are visible rows.
class ColumnTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = new Host();
        // Every notification the host receives is expected to carry this id 1082, the window's id,
        // rather than an id of the inner tree.
        wnd = new CColumnTreeWnd(host, 1082, wxPoint(0, 0), wxSize(400, 300));
        wnd->InsertColumn(wxT("Parameter"), 195);
        wnd->InsertColumn(wxT("Value"), 143);
        // After this the window and the tree both hold 195 + 143 = 338 as their total width.
        wnd->RecalcColumnWidths();
        tree = &wnd->GetTree();
        tree->SetStyle(CColumnTreeCtrl::HasButtons | CColumnTreeCtrl::LinesAtRoot |
                       CColumnTreeCtrl::FullRowSelect | CColumnTreeCtrl::ShowSelectionAlways);
        // The last argument is true only for the three items that get children. The text after a
        // tab is what the value column shows, which the width-fitting test measures.
        device = tree->InsertItem(wxT("Device"), nullptr, 1000, true);
        general = tree->InsertItem(wxT("General"), device, 1100, true);
        tree->InsertItem(wxT("Runtime firmware version\t1.01.0025"), general, 1102);
        tree->InsertItem(wxT("Starter firmware version\t1.01.0037"), general, 1103);
        network = tree->InsertItem(wxT("Network"), device, 1200, true);
        longText = tree->InsertItem(wxT("MAC address\t02-5A-4B-00-10-01 and a long, long, long tail of text"),
                                    network, 1201);
        tree->Expand(general, true);
        tree->Expand(device, true);
        host->Show();
        // Processes pending events so the shown frame has its size and rows before any test clicks
        // or measures.
        cmtest::Pump(50);
    }
    void TearDown() override {
        // Destroy on a top-level window is deferred by wx; pumping afterwards lets the deletion
        // happen before the next test builds a new host.
        host->Destroy();
        cmtest::Pump(20);
    }
    // Gives the client y of an item's row: its index among the visible rows, less the first
    // scrolled row, times the row height, plus 2 to land inside the row rather than on its top
    // edge. Network is visible row 4, so with no scrolling and a row height of 20 this gives 82.
    // An item that is not visible gives the row just past the last one.
    int RowY(Item* item) const {
        const auto& v = tree->GetVisibleItems();
        const int row = static_cast<int>(std::find(v.begin(), v.end(), item) - v.begin());
        return (row - tree->GetScrollRow()) * tree->GetRowHeight() + 2;
    }
    Host* host;
    CColumnTreeWnd* wnd;
    CColumnTreeCtrl* tree;
    Item* device;
    Item* general;
    Item* network;
    Item* longText;
};

TEST_F(ColumnTreeTest, ShowsExpandedBranchesOnlyAndFindsItemsByData) {
    EXPECT_EQ(tree->GetVisibleItems().size(), 5u); // Device, General, 2 leaves, Network
    EXPECT_EQ(tree->GetCount(), 6u);
    EXPECT_EQ(tree->FindItemByData(1201), longText);
    // An item-data value that no item carries gives nullptr rather than any item.
    EXPECT_EQ(tree->FindItemByData(4711), nullptr);
    EXPECT_EQ(wnd->totalWidth, 338);
    EXPECT_EQ(tree->firstColumnWidth, 195);
    EXPECT_EQ(tree->totalWidth, 338);
}

TEST_F(ColumnTreeTest, ClickSelectsAndDoubleClickTogglesWithNotificationsFromTheWindow) {
    host->events.clear();
    // x = 250 lies between 195 and 338, inside the value column; only FullRowSelect lets that
    // select the row.
    tree->HandleClick(wxPoint(250, RowY(network)), false); // on the value column: full-row select
    EXPECT_EQ(tree->GetSelectedItem(), network);
    ASSERT_GE(host->Count(EVT_COLUMNTREE_SELCHANGED), 1);
    for (const auto& e : host->events)
        EXPECT_EQ(e.second, 1082);

    host->events.clear();
    // The second argument marks a double click. The DBLCLK notification must come first, followed
    // by exactly one ITEMEXPANDING as Network opens.
    tree->HandleClick(wxPoint(250, RowY(network)), true);
    EXPECT_TRUE(CColumnTreeCtrl::IsExpanded(network));
    ASSERT_GE(host->events.size(), 2u);
    EXPECT_EQ(host->events[0].first, EVT_COLUMNTREE_DBLCLK);
    EXPECT_EQ(host->Count(EVT_COLUMNTREE_ITEMEXPANDING), 1);

    // Beyond the last column nothing is selected.
    tree->HandleClick(wxPoint(390, RowY(device)), false);
    EXPECT_EQ(tree->GetSelectedItem(), network);
    // The button in the indent toggles without selecting.
    const int buttonX = (tree->GetIndent() * 1) + tree->GetIndent() / 2; // depth 1 plus lines at root
    // The click toggles General closed but must not move the selection away from Network.
    tree->HandleClick(wxPoint(buttonX, RowY(general)), false);
    EXPECT_FALSE(CColumnTreeCtrl::IsExpanded(general));
    EXPECT_EQ(tree->GetSelectedItem(), network);
}

TEST_F(ColumnTreeTest, WithoutFullRowSelectOnlyTheFirstColumnTextReacts) {
    // FullRowSelect and ShowSelectionAlways are both dropped here, so only a click on the label
    // rectangle of the first column may select.
    tree->SetStyle(CColumnTreeCtrl::HasButtons | CColumnTreeCtrl::LinesAtRoot);
    tree->HandleClick(wxPoint(250, RowY(network)), false);
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    // The click lands 5 px inside Network's label rectangle.
    tree->HandleClick(wxPoint(tree->GetLabelRect(network).x + 5, RowY(network)), false);
    EXPECT_EQ(tree->GetSelectedItem(), network);
}

TEST_F(ColumnTreeTest, KeysMoveTheSelectionAndOpenAndCloseNodes) {
    tree->SelectItem(device);
    // The expected moves: Down goes to the next row, Left closes an open node and then goes to its
    // parent, End goes to the last visible row, Right opens a closed node and then enters its
    // first child, Home goes to the first row. Down and Up stop at the ends.
    tree->HandleKey(WXK_DOWN);
    EXPECT_EQ(tree->GetSelectedItem(), general);
    tree->HandleKey(WXK_LEFT); // collapse
    EXPECT_FALSE(CColumnTreeCtrl::IsExpanded(general));
    tree->HandleKey(WXK_LEFT); // to the parent
    EXPECT_EQ(tree->GetSelectedItem(), device);
    tree->HandleKey(WXK_END);
    // Network is the last visible row here because its branch is still closed.
    EXPECT_EQ(tree->GetSelectedItem(), network);
    tree->HandleKey(WXK_RIGHT);
    EXPECT_TRUE(CColumnTreeCtrl::IsExpanded(network));
    tree->HandleKey(WXK_RIGHT);
    EXPECT_EQ(tree->GetSelectedItem(), longText);
    tree->HandleKey(WXK_DOWN); // at the last row: stays
    EXPECT_EQ(tree->GetSelectedItem(), longText);
    tree->HandleKey(WXK_HOME);
    EXPECT_EQ(tree->GetSelectedItem(), device);
    tree->HandleKey(WXK_UP);
    EXPECT_EQ(tree->GetSelectedItem(), device);
}

TEST_F(ColumnTreeTest, CollapsingTheBranchOfTheSelectionMovesItToTheNode) {
    tree->SelectItem(tree->FindItemByData(1103));
    // Collapsing General hides the selected leaf 1103, so the selection moves up to the collapsed
    // node itself.
    tree->Expand(general, false);
    EXPECT_EQ(tree->GetSelectedItem(), general);
}

TEST_F(ColumnTreeTest, DividerDoubleClickFitsTheVisibleTextsOnly) {
    tree->Expand(network, false);
    // Fits column 1 while Network is closed, so the long MAC value is hidden and not measured.
    wnd->AdjustColumnWidth(1, true);
    const int collapsedWidth = wnd->columnWidths[1];
    tree->Expand(network, true);
    wnd->AdjustColumnWidth(1, true);
    EXPECT_GT(wnd->columnWidths[1], collapsedWidth); // the long MAC row now counts
    wnd->AdjustColumnWidth(0, false);
    // Column 0 counts the indentation: depth 2 plus the lines at the root, three indents.
    EXPECT_GE(wnd->columnWidths[0], 3 * tree->GetIndent() + 20);
}

TEST_F(ColumnTreeTest, HorizontalScrollMovesHeaderAndTreeTogether) {
    // 200 px is narrower than the 338 px of columns, which makes horizontal scrolling possible.
    wnd->SetSize(200, 300);
    cmtest::Pump(20);
    using ColumnTreeRules::ScrollCode;
    wnd->ScrollHorizontally(static_cast<int>(ScrollCode::LineRight), 0);
    // One line to the right is 15 px, and both the tree and the header move left by that same
    // offset.
    EXPECT_EQ(wnd->scrollOffset, 15);
    EXPECT_EQ(tree->GetPosition().x, -15);
    EXPECT_EQ(wnd->GetHeader().GetPosition().x, -15);
    wnd->ScrollHorizontally(static_cast<int>(ScrollCode::RightEnd), 0);
    // The right end is the total column width less the client width, so the last column ends at
    // the right edge.
    EXPECT_EQ(wnd->scrollOffset, 338 - wnd->GetClientSize().GetWidth());
    // Wider than its content again: back to 0, nothing moved left.
    wnd->SetSize(600, 300);
    // At 600 px the columns fit, so the offset is expected to return to 0 once the widths are
    // recalculated.
    wnd->RecalcColumnWidths();
    cmtest::Pump(20);
    EXPECT_EQ(wnd->scrollOffset, 0);
    EXPECT_EQ(tree->GetPosition().x, 0);
}

TEST_F(ColumnTreeTest, OnlySixteenColumnsAreMeasured) {
    // Adds 18 narrow columns for 20 in total. Only the first 16 count: 195 + 143 + 14 × 10 = 478.
    for (int i = 0; i < 18; ++i)
        wnd->InsertColumn(wxString::Format(wxT("c%d"), i), 10);
    wnd->RecalcColumnWidths();
    EXPECT_EQ(wnd->totalWidth, 195 + 143 + 14 * 10);
}

TEST_F(ColumnTreeTest, WidthsSetWhileTheHeaderIsNarrowerThanItsColumnsRedrawNoEmptyArea) {
    // The dialog lays the tree out while the window manager's frame is not yet known: the
    // window is narrower than where the value column starts.
    wnd->SetSize(60, 300);
    cmtest::Pump(20);
    // Captures standard error while the widths and title change. The test expects nothing to be
    // written.
    cmtest::StandardErrorCapture errors;
    wnd->SetColumnWidth(0, 211);
    wnd->SetColumnWidth(1, 160);
    wnd->SetColumnTitle(1, wxT("Wert"));
    cmtest::Pump(20);
    EXPECT_EQ(errors.Stop(), "");
    EXPECT_EQ(wnd->totalWidth, 211 + 160);
}

TEST_F(ColumnTreeTest, ScrollRowIsARowIndex) {
    // 60 extra root rows make the tree tall enough to scroll by many rows.
    for (int i = 0; i < 60; ++i)
        tree->InsertItem(wxString::Format(wxT("row %d\t%d"), i, i), nullptr, 9000 + i);
    tree->SetScrollRow(10);
    EXPECT_EQ(tree->GetScrollRow(), 10);
    // A negative row index is clamped to 0.
    tree->SetScrollRow(-5);
    EXPECT_EQ(tree->GetScrollRow(), 0);
}

TEST(CustomListCtrlTest, WheelGoesToTheControlUnderTheCursorAndKeysToTheParent) {
    Host* host = new Host();
    auto* list = new CustomListCtrl(host, 1010, wxPoint(0, 0), wxSize(250, 150));
    auto* wnd = new CColumnTreeWnd(host, 1082, wxPoint(300, 0), wxSize(250, 150));
    wnd->InsertColumn(wxT("Parameter"), 120);
    wnd->RecalcColumnWidths();
    // The list gets the tree as its partner, and RouteWheel is expected to scroll whichever of the
    // two lies under the given screen point.
    list->SetPartner(&wnd->GetTree());
    list->InsertColumn(0, wxT("Free"), wxLIST_FORMAT_LEFT, 100);
    for (int i = 0; i < 50; ++i) {
        list->InsertItem(i, wxString::Format(wxT("%d"), i));
        wnd->GetTree().InsertItem(wxString::Format(wxT("row %d"), i));
    }
    host->Show();
    cmtest::Pump(50);
    // Set only after showing and pumping, so the tree has its real height when it scrolls.
    wnd->GetTree().SetScrollRow(10);

    const wxRect treeRect = wnd->GetTree().GetScreenRect();
    list->RouteWheel(treeRect.GetPosition() + wxPoint(20, 20), 120);
    // One wheel step of +120 over the tree scrolls it up three rows, from 10 to 7; the step of
    // −120 below brings it back to 10.
    EXPECT_EQ(wnd->GetTree().GetScrollRow(), 7);
    list->RouteWheel(treeRect.GetPosition() + wxPoint(20, 20), -120);
    EXPECT_EQ(wnd->GetTree().GetScrollRow(), 10);
    // Between the two controls: nothing moves.
    list->RouteWheel(list->GetScreenRect().GetTopRight() + wxPoint(20, 20), -120);
    EXPECT_EQ(wnd->GetTree().GetScrollRow(), 10);
    EXPECT_EQ(list->GetTopItem(), 0);
    // Over the list's header: the list scrolls.
    list->RouteWheel(list->GetScreenRect().GetPosition() + wxPoint(20, 5), -120);
    // Pumps so the list's scroll has taken effect before its top item is read.
    cmtest::Pump(20);
    EXPECT_GT(list->GetTopItem(), 0);

    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DOWN;
    // The key goes to the list's own handler; the host recording it shows the list forwards keys
    // to its parent.
    list->GetEventHandler()->ProcessEvent(key);
    ASSERT_EQ(host->keys.size(), 1u);
    EXPECT_EQ(host->keys[0], WXK_DOWN);

    const auto fills = list->EraseAreas();
    ASSERT_EQ(fills.size(), 3u); // below, left strip, right; no band off Windows 2000
    // Setting windowsVersion to 1 makes EraseAreas return one more area than the default.
    list->windowsVersion = 1;
    EXPECT_EQ(list->EraseAreas().size(), 4u);
    host->Destroy();
    cmtest::Pump(20);
}

TEST(CustomListCtrlColorTest, StatusColumnsTakeTheColoursOfTheStateDigit) {
    Host* host = new Host();
    auto* list = new CustomListCtrlColor(host, wxID_ANY, wxPoint(0, 0), wxSize(400, 150));
    for (int c = 0; c < 6; ++c)
        list->InsertColumn(c, wxString::Format(wxT("c%d"), c));
    // The sixth column holds a state digit that sets the colours of columns 3 and 4. With state 2,
    // column 3 is expected to get a red background and column 4 white text, while column 2 stays
    // white.
    list->AppendRow({wxT("a"), wxT("b"), wxT("c"), wxT("x"), wxT("y"), wxT("2")});
    list->AppendRow({wxT("a"), wxT("b"), wxT("c"), wxT("x"), wxT("y"), wxT("4")});
    // A row with only its first cell: its missing cells read as empty text and its status columns
    // get default black text.
    list->AppendRow({wxT("a")});
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->OnGetItemColumnAttr(0, 3)->GetBackgroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(list->OnGetItemColumnAttr(0, 4)->GetTextColour(), *wxWHITE);
    EXPECT_EQ(list->OnGetItemColumnAttr(0, 2)->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(list->OnGetItemColumnAttr(1, 3)->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(list->OnGetItemColumnAttr(2, 3)->GetTextColour(), *wxBLACK);
    EXPECT_EQ(list->OnGetItemText(2, 4), wxT(""));
    // Changing row 1's state digit from 4 to 0 changes column 3 from a white to a green
    // background.
    list->SetCellText(1, 5, wxT("0"));
    EXPECT_EQ(list->OnGetItemColumnAttr(1, 3)->GetBackgroundColour(), wxColour(0, 255, 0));
    host->Destroy();
    cmtest::Pump(20);
}

TEST(DlgProgressTest, AWorkerDoneBeforeTheFirstTickClosesTheDialogAtFull) {
    // The worker counts as finished before the dialog is shown.
    std::atomic<uint8_t> done{1};
    DlgProgress dlg(nullptr, done, 25, ProgressClockSeconds());
    const auto start = std::chrono::steady_clock::now();
    // Even when already finished, the dialog is expected to stay open at least 150 ms, to close
    // within 3 s, to return wxID_OK and to end at 100.
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(dlg.GetPosition(), 100);
}

TEST(DlgProgressTest, EscapeAndCloseDoNotEndItWhileTheWorkerRuns) {
    std::atomic<uint8_t> done{0};
    DlgProgress dlg(nullptr, done, 0,
                    ProgressClockSeconds()); // no expected duration: full at once, never undefined
    // The worker ends after 900 ms. The 800 ms check below leaves room for timer slack.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        done = 1;
    });
    bool closedEarly = false;
    // CallAfter runs once the modal loop is pumping. It sends Escape through the char hook and
    // then a close request, and the dialog must still be modal afterwards.
    dlg.CallAfter([&] {
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        dlg.GetEventHandler()->ProcessEvent(esc);
        dlg.Close();
        closedEarly = !dlg.IsModal();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    // Joined only after ShowModal returns. A std::thread still joinable at its destruction calls
    // std::terminate, and the worker refers to done by reference.
    worker.join();
    EXPECT_FALSE(closedEarly);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    EXPECT_EQ(dlg.GetPosition(), 100);
}

TEST(DlgProgress2Test, StartsAtOneCentredOnItsOwner) {
    Host* host = new Host();
    host->SetSize(100, 100, 800, 600);
    host->Show();
    cmtest::Pump(50);
    // Created modeless through Create rather than shown modally.
    auto* dlg = new DlgProgress2(host);
    ASSERT_TRUE(dlg->Create());
    EXPECT_EQ(dlg->GetPosition(), 1);
    const wxRect o = host->GetScreenRect();
    const wxRect d = dlg->GetScreenRect();
    // Centred horizontally on its owner, allowing 1 px of rounding.
    EXPECT_NEAR(d.x, o.x + (o.width - d.width) / 2, 1);
    dlg->SetProgress(40);
    EXPECT_EQ(dlg->GetPosition(), 40);
    // A value above 100 is clamped to 100.
    dlg->SetProgress(400);
    EXPECT_EQ(dlg->GetPosition(), 100);
    dlg->Destroy();
    host->Destroy();
    cmtest::Pump(20);
}

// A dialog with a handful of the main dialog's controls.
class SmallDialog : public CCustomDialog {
public:
    // Fixed template placements in a 971 × 500 client area: a seven-column list, an expert
    // checkbox, a Close button and a static box.
    SmallDialog() : CCustomDialog(nullptr, wxT("layout")) {
        SetClientSize(971, 500);
        list = new wxListCtrl(this, 1010, wxPoint(10, 20), wxSize(580, 300), wxLC_REPORT);
        for (int c = 0; c < 7; ++c)
            list->InsertColumn(c, wxString::Format(wxT("%d"), c));
        expert = new wxCheckBox(this, 1106, wxT("Expert mode"), wxPoint(10, 440), wxSize(150, 20));
        close = new wxButton(this, 1029, wxT("Close"), wxPoint(400, 440), wxSize(150, 25));
        frame = new wxStaticBox(this, 1001, wxT("Camera list"), wxPoint(5, 5), wxSize(590, 320));
    }
    wxListCtrl* list;
    wxCheckBox* expert;
    wxButton* close;
    wxStaticBox* frame;
};

TEST(CCustomDialogTest, RecordsOnceAndLaysOutFromTheRecordedPlacements) {
    auto* dlg = new SmallDialog();
    dlg->OnInitDialog();
    // After initialisation the layout is ready, the static box is hidden and four placements are
    // recorded.
    EXPECT_TRUE(dlg->layoutReady);
    EXPECT_FALSE(dlg->frame->IsShown());
    EXPECT_EQ(dlg->narrowMinWidth, dlg->fullMinWidth - 371);
    EXPECT_EQ(dlg->placements.size(), 4u);

    // 700 × 540 is 100 px wider and 40 px taller than the narrow base of 600 × 500. The list grows
    // by exactly that, to 680 × 340. Close moves right by half the extra width, from 400 to 450,
    // and down by 40, less one expert row.
    dlg->LayoutControls(0, 971 - 371 + 100, 540);
    EXPECT_EQ(dlg->list->GetSize(), wxSize(680, 340));
    // Narrow: below the hidden expert row, controls move up by one row.
    EXPECT_EQ(dlg->close->GetPosition(), wxPoint(450, 480 - CustomDialogLayout::expertRowHeight));
    // 100 / 7 is 14 in integer division, so column 0 is expected to be 61 px.
    EXPECT_EQ(dlg->list->GetColumnWidth(0), 100 / 7 + 47);
    // Repeated layouts start from the template again.
    dlg->LayoutControls(0, 971 - 371, 500);
    EXPECT_EQ(dlg->list->GetSize(), wxSize(580, 300));
    // Far too small: sizes stay at 0 instead of going negative.
    dlg->LayoutControls(0, 10, 10);
    EXPECT_EQ(dlg->list->GetSize().GetWidth(), 0);

    // The minimum width follows the checkbox: the narrow minimum while expert mode is off, the
    // full minimum once it is on.
    dlg->UpdateMinimumWidth();
    EXPECT_EQ(dlg->GetMinSize().GetWidth(), dlg->narrowMinWidth);
    dlg->expert->SetValue(true);
    dlg->UpdateMinimumWidth();
    EXPECT_EQ(dlg->GetMinSize().GetWidth(), dlg->fullMinWidth);
    dlg->Destroy();
    cmtest::Pump(20);
}

// A dialog is kept inside the work area when it is shown, and stays inside once its window
// manager's frame has come. wx places a window with the frame of the one shown before it, and
// openbox draws no resize handle at the foot of a dialog of fixed size: the support-file viewer
// (which may be resized) opened after Camera information stood 4 px below the screen's foot.
TEST(WorkAreaKeeperTest, KeepsADialogInsideWhenShownAndWhenItsFrameArrives) {
    WorkAreaKeeper keeper;
    // Installed as a global event filter so it sees the events of every window. It must be removed
    // on every way out, including the skip, because it is a local that would otherwise be left
    // registered after it is gone.
    wxEvtHandler::AddFilter(&keeper);
    // The client area of the first display; the dialogs are checked against this rectangle.
    const wxRect area = wxDisplay(0u).GetClientArea();
    {
        // Without a window manager only the keeper moves it: centred over a window in the
        // screen's corner, it would stand partly off the screen.
        wxDialog corner(nullptr, wxID_ANY, "corner");
        corner.SetClientSize(100, 80);
        corner.Move(area.GetRight() - 100, area.GetBottom() - 80);
        corner.Show();
        wxDialog centred(&corner, wxID_ANY, "centred");
        centred.SetClientSize(400, 300);
        // The corner dialog sits in the bottom-right corner. Placing the 400 × 300 dialog over it
        // reaches past the right and bottom edges, so only the keeper can bring it inside.
        centred.Move(corner.GetRect().GetLeft() - 150, corner.GetRect().GetTop() - 110);
        centred.Show();
        EXPECT_TRUE(cmtest::PumpUntil([&] { return centred.IsShownOnScreen(); }, 3000));
        EXPECT_TRUE(area.Contains(centred.GetRect()))
            << "at " << centred.GetRect().x << "," << centred.GetRect().y;
        centred.Hide();
        corner.Hide();
        cmtest::Pump(50);
    }
    // Starts a window manager for the rest of the test. The test is skipped when none is running.
    cmtest::WindowManager wm;
    if (!wm.Running()) {
        wxEvtHandler::RemoveFilter(&keeper);
        GTEST_SKIP() << "openbox is not installed";
    }
    // The decoration size is the outer size less the client size; it is zero before a frame
    // arrives.
    const auto frameOf = [](const wxDialog& dialog) { return dialog.GetSize() - dialog.GetClientSize(); };
    const long resizable = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX;
    {
        wxDialog main(nullptr, wxID_ANY, "main", wxDefaultPosition, wxDefaultSize, resizable);
        main.SetClientSize(300, 200);
        main.Show();
        EXPECT_TRUE(cmtest::PumpUntil([&] { return frameOf(main).y > 0; }, 3000)) << "no frame came";
        wxSize fixedFrame;
        {
            wxDialog information(&main, wxID_ANY, "information");
            information.SetClientSize(300, 200);
            // Queued so it runs inside information's modal loop. It waits until information's
            // frame differs from main's, records that frame, then ends the modal loop that
            // ShowModal is blocking in.
            wxTheApp->CallAfter([&] {
                cmtest::PumpUntil([&] { return frameOf(information) != frameOf(main); }, 2000);
                fixedFrame = frameOf(information);
                information.EndModal(wxID_CANCEL);
            });
            information.ShowModal();
        }
        // The fixed-size dialog is expected to get a shorter frame than the resizable one.
        EXPECT_LT(fixedFrame.y, frameOf(main).y) << "openbox gave both dialogs the same frame";
        wxDialog viewer(&main, wxID_ANY, "viewer", wxDefaultPosition, wxDefaultSize, resizable);
        viewer.SetClientSize(500, 400);
        // Placed partly below the area: the show moves it up.
        viewer.Move(area.x + 100, area.GetBottom() + 1 - viewer.GetSize().y + 100);
        viewer.Show();
        // Waits until the viewer has a frame of its own, the same as main's resizable frame. The
        // 300 ms pump then lets any later move settle before its rectangle is checked.
        EXPECT_TRUE(cmtest::PumpUntil([&] { return frameOf(viewer) == frameOf(main); }, 3000))
            << "its own frame did not come";
        cmtest::Pump(300);
        EXPECT_LE(viewer.GetRect().GetBottom(), area.GetBottom());
        EXPECT_GE(viewer.GetRect().GetTop(), area.GetTop());
        viewer.Hide();
        main.Hide();
        cmtest::Pump(50);
    }
    wxEvtHandler::RemoveFilter(&keeper);
}

} // namespace
