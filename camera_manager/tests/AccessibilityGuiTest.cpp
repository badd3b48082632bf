// Texts painted by the camera manager's own controls, read back as a screen reader reads them:
// over AT-SPI, by a reader in another process, while this one keeps its event loop running.
#include "camera_manager/core/controls/CColumnTreeWnd.h"
#include "camera_manager/core/controls/CustomListCtrl.h"
#include "camera_manager/core/controls/CustomStatic.h"
#include "camera_manager/core/dialogs/ManualConfigDlg.h"
#include "camera_manager/core/dialogs/NetworkConfigDlg.h"
#include "camera_manager/core/dialogs/SetCamID.h"
#include "camera_manager/core/records/CameraEntry.h"
#include "camera_manager/core/records/CameraList.h"
#include "camera_manager/diagnostics/dialogs/AdditionalFunctions.h"
#include "camera_manager/diagnostics/dialogs/AdditionalInfoDlg.h"
#include "camera_manager/res/StringTable.h"
#include "camera_manager/tests/GuiTestSupport.h"
#include "platform/common/AccessibleText.h"
#include "platform/common/tests/AccessibleReader.h"
#include "platform/win/NetworkBindings.h"
#include "platform/win/ResourceStrings.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

using zeko::test::LinesWith;
using zeko::test::ReadAccessible;

std::string ReadLabels() {
    return ReadAccessible("labels");
}

// "name|description" of a text that says the text in both.
std::string Said(const wxString& text) {
    const std::string utf8(text.utf8_str());
    return utf8 + "|" + utf8;
}

TEST(AccessibilityGuiTest, ThePaintedStatusTextIsSaidAsNameAndDescriptionQuietlyAndFollowsItsChanges) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("Accessibility"));
    const wxString first = wxString::FromUTF8("Status of device Nr. 1: The camera is configured correctly "
                                              "and can be opened.");
    auto* status = new CustomStatic(frame, 1154, first, wxPoint(0, 0), wxSize(400, 40));
    frame->Show();
    cmtest::Pump(300);
    cmtest::StandardErrorCapture errors;
    const std::string before = ReadLabels();
    EXPECT_NE(before.find(Said(first)), std::string::npos) << before;

    const wxString second =
        wxString::FromUTF8("Status of device Nr. 1: The camera is in use \xE2\x80\x93 by another program.");
    status->SetLabel(second);
    cmtest::Pump(100);
    const std::string after = ReadLabels();
    EXPECT_NE(after.find(Said(second)), std::string::npos) << after;
    EXPECT_EQ(after.find(std::string(first.utf8_str())), std::string::npos) << after;
    // Reading the window makes the toolkit complain about nothing (a label without a text
    // interface did, at every read).
    EXPECT_EQ(errors.Stop(), "");
    frame->Destroy();
    cmtest::Pump(50);
}

TEST(AccessibilityGuiTest, PaintedListAndTreeRowsAreReadWithTheirRoleTextAndSelection) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("Rows"), wxDefaultPosition, wxSize(700, 400));
    auto* list = new CustomListCtrl(frame, 1010, wxPoint(0, 0), wxSize(340, 200));
    list->InsertColumn(0, wxT("Free"));
    list->InsertColumn(1, wxT("Model"));
    list->InsertColumn(2, wxT("SerNo."));
    for (const auto& [free, model, serial] :
         {std::tuple{"Yes", "ZK-1220", "4102"}, {"No", "ZK-2040", "4107"}}) {
        const long row = list->InsertItem(list->GetItemCount(), free);
        list->SetItem(row, 1, model);
        list->SetItem(row, 2, serial);
    }
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    auto* window = new CColumnTreeWnd(frame, 1082, wxPoint(350, 0), wxSize(340, 200));
    window->InsertColumn(wxT("Parameter"), 150);
    window->InsertColumn(wxT("Value"), 150);
    window->RecalcColumnWidths();
    CColumnTreeCtrl& tree = window->GetTree();
    CColumnTreeCtrl::Item* network = tree.InsertItem(wxT("Network"), nullptr, 1, true);
    CColumnTreeCtrl::Item* address = tree.InsertItem(wxT("IP address\t192.168.10.2"), network, 2);
    tree.Expand(network, true);
    tree.SelectItem(address);
    frame->Show();
    cmtest::Pump(300);
    cmtest::StandardErrorCapture errors;
    const std::string before = ReadAccessible("rows");
    EXPECT_NE(before.find("list|list item|Free: Yes, Model: ZK-1220, SerNo.: 4102|-|-|showing\n"),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("list|list item|Free: No, Model: ZK-2040, SerNo.: 4107|selected|-|showing\n"),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("tree|tree item|Network|-|expanded|showing\n"), std::string::npos) << before;
    EXPECT_NE(before.find("tree|tree item|IP address: 192.168.10.2|selected|-|showing\n"), std::string::npos)
        << before;

    // The reader follows the selection, a collapsed branch and a new row.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const long added = list->InsertItem(2, wxT("Yes"));
    list->SetItem(added, 1, wxT("ZK-3000"));
    tree.Expand(network, false);
    window->Hide(); // hidden rows are there, but not shown
    cmtest::Pump(100);
    const std::string after = ReadAccessible("rows");
    EXPECT_NE(after.find("list|list item|Free: Yes, Model: ZK-1220, SerNo.: 4102|selected|-|showing\n"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("list|list item|Free: No, Model: ZK-2040, SerNo.: 4107|-|-|showing\n"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("list|list item|Free: Yes, Model: ZK-3000|-|-|showing\n"), std::string::npos)
        << after;
    EXPECT_NE(after.find("tree|tree item|Network|selected|-|-\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("IP address"), std::string::npos) << after;
    EXPECT_EQ(errors.Stop(), "");
    frame->Destroy();
    cmtest::Pump(50);
}

// Each row with the name of its list or tree, its level and the row of its branch, and where it is
// painted: two branches of one name are told apart by their level and their place.
TEST(AccessibilityGuiTest, RowsAreReadWithTheirContainersNameTheirLevelAndWhereTheyArePainted) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("Places"), wxPoint(20, 20), wxSize(700, 400));
    auto* list = new CustomListCtrl(frame, 1010, wxPoint(0, 0), wxSize(340, 200));
    list->InsertColumn(0, wxT("Model"));
    for (const char* model : {"ZK-1220", "ZK-2040"})
        list->InsertItem(list->GetItemCount(), model);
    SetAccessibleName(list->GetItemArea(), wxT("Camera list"));
    auto* window = new CColumnTreeWnd(frame, 1082, wxPoint(350, 0), wxSize(340, 200));
    window->InsertColumn(wxT("Parameter"), 150);
    window->InsertColumn(wxT("Value"), 150);
    window->RecalcColumnWidths();
    CColumnTreeCtrl& tree = window->GetTree();
    SetAccessibleName(&tree, wxT("Parameters"));
    CColumnTreeCtrl::Item* camera = tree.InsertItem(wxT("General"), nullptr, 1, true);
    CColumnTreeCtrl::Item* network = tree.InsertItem(wxT("Network"), camera, 2);
    tree.InsertItem(wxT("General"), network, 3);
    tree.Expand(camera, true);
    tree.Expand(network, true);
    frame->Show();
    list->SetFocus();
    cmtest::Pump(300);
    // The list's focus is announced with the list's name, on the object that holds its rows.
    const std::string focused = ReadAccessible("focused");
    EXPECT_EQ(LinesWith(focused, "list|Camera list").size(), 1u) << focused;
    const std::string places = ReadAccessible("places");
    const std::vector<std::string> rows = LinesWith(places, "Parameters|");
    ASSERT_EQ(rows.size(), 3u) << places;
    EXPECT_EQ(rows[0].rfind("Parameters|General|1|-|", 0), 0u) << places;
    EXPECT_EQ(rows[1].rfind("Parameters|Network|2|General|", 0), 0u) << places;
    EXPECT_EQ(rows[2].rfind("Parameters|General|3|Network|", 0), 0u) << places;
    // One row under the other, each as high as the tree paints it, inside the tree on the screen.
    const wxRect shown = tree.GetScreenRect();
    for (size_t row = 0; row < rows.size(); ++row) {
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(rows[row].substr(rows[row].rfind('|') + 1).c_str(), "%d,%d,%d,%d", &x, &y,
                              &width, &height),
                  4)
            << rows[row];
        EXPECT_EQ(x, shown.x) << rows[row];
        EXPECT_EQ(y, shown.y + static_cast<int>(row) * tree.GetRowHeight()) << rows[row];
        EXPECT_EQ(height, tree.GetRowHeight()) << rows[row];
        EXPECT_EQ(width, tree.GetClientSize().GetWidth()) << rows[row];
    }
    const std::vector<std::string> listRows = LinesWith(places, "Camera list|");
    ASSERT_EQ(listRows.size(), 2u) << places;
    wxRect second;
    ASSERT_TRUE(list->GetItemRect(1, second));
    const wxPoint at = list->ClientToScreen(second.GetPosition());
    EXPECT_EQ(listRows[1], wxString::Format("Camera list|Model: ZK-2040|-|-|%d,%d,%d,%d", at.x, at.y,
                                            second.width, second.height)
                               .ToStdString())
        << places;
    frame->Destroy();
    cmtest::Pump(50);
}

// The sub-dialogs' fields, each read with the text of its own label.
// A reader that walked Additional functions while it was open was given the labels of its check
// boxes and radio buttons (as their "labelled by"). Once the dialog is closed none of these
// controls' objects is left: the reader's every walk would find them without their widgets, and
// the toolkit would complain of each.
TEST(AccessibilityGuiTest, AClosedDialogLeavesNoObjectOfItsControlsBehind) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    SetProgramResourceStrings(managerStrings, managerStringCount);
    wxFrame owner(nullptr, wxID_ANY, wxT("owner"));
    AdditionalFunctions functions(&owner, nullptr, FALSE);
    constexpr int controls[] = {1356, 1252, 1359, 1360, 1361};
    GWeakRef objects[std::size(controls)] = {};
    wxTimer reading;
    reading.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ASSERT_NE(ReadAccessible("everything").find("radio button"), std::string::npos);
        // (Other dialogs' windows may have the same numbers.)
        auto* dialog = static_cast<wxDialog*>(wxGetTopLevelParent(wxWindow::FindWindowById(1359)));
        ASSERT_NE(dialog, nullptr);
        for (size_t i = 0; i < std::size(controls); ++i) {
            wxWindow* control = dialog->FindWindow(controls[i]);
            ASSERT_NE(control, nullptr) << controls[i];
            g_weak_ref_init(&objects[i], gtk_widget_get_accessible(control->GetConnectWidget()));
        }
        dialog->EndModal(wxID_OK);
    });
    reading.StartOnce(800);
    functions.DoModal();
    const auto left = [&] {
        int count = 0;
        for (GWeakRef& object : objects)
            if (GObject* alive = static_cast<GObject*>(g_weak_ref_get(&object))) {
                g_object_unref(alive);
                ++count;
            }
        return count;
    };
    EXPECT_TRUE(cmtest::PumpUntil([&] { return left() == 0; }, 3000)) << left() << " objects left";
    for (GWeakRef& object : objects)
        g_weak_ref_clear(&object);
}

TEST(AccessibilityGuiTest, EveryFieldOfTheSubDialogsIsReadWithItsOwnLabel) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    SetProgramResourceStrings(managerStrings, managerStringCount);
    // What has the focus as a dialog opens is announced with a name.
    const auto expectFocusNamed = [] {
        const std::vector<std::string> focused = LinesWith(ReadAccessible("focused"), "|");
        ASSERT_EQ(focused.size(), 1u);
        EXPECT_NE(focused[0].back(), '|') << focused[0];
    };
    const auto expectLabelled = [](const std::string& fields, const std::string& role,
                                   const wxString& label) {
        const std::string text(label.utf8_str());
        EXPECT_EQ(LinesWith(fields, role + "|" + text + "|" + text).size(), 1u) << text << "\n" << fields;
    };
    {
        SetCamID info(nullptr, 1, 2);
        info.Show();
        cmtest::Pump(300);
        const std::string fields = ReadAccessible("fields");
        for (int id : {1165, 1170, 1156, 1152})
            expectLabelled(fields, "text", info.FindWindow(id)->GetLabel());
        info.Hide();
    }
    {
        CameraEntry entry;
        ManualConfigDlg manual(nullptr, entry);
        manual.Show();
        cmtest::Pump(300);
        const std::string fields = ReadAccessible("fields");
        wxWindowList labels;
        int labelled = 0;
        for (wxWindow* group : {manual.FindWindow(1113), manual.FindWindow(1137)})
            for (wxWindow* child : group->GetChildren())
                if (wxString(child->GetClassInfo()->GetClassName()) == wxT("wxStaticText") &&
                    !LinesWith(fields, "|" + child->GetLabel().ToStdString() + "|").empty()) {
                    expectLabelled(fields, "text", child->GetLabel());
                    ++labelled;
                }
        // Both ends of the range, the probe time-out, the persistent address and the mask.
        EXPECT_EQ(labelled, 5) << fields;
        EXPECT_TRUE(LinesWith(fields, "text||").empty()) << fields;
        // The groups and the check box are said with their own captions.
        for (int id : {1113, 1137})
            expectLabelled(fields, "panel", manual.FindWindow(id)->GetLabel());
        expectLabelled(fields, "check box", manual.FindWindow(1252)->GetLabel());
        manual.Hide();
    }
    {
        // Radio buttons as Additional functions groups them, their relations read quietly.
        wxDialog sets(nullptr, wxID_ANY, wxT("Parameter set"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (const wxString& label : {wxT("Set 1"), wxT("Set 2"), wxT("Set 3")})
            sizer->Add(new wxRadioButton(&sets, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                         label == wxT("Set 1") ? wxRB_GROUP : 0));
        sets.SetSizerAndFit(sizer);
        TieOwnLabels(&sets);
        sets.Show();
        cmtest::Pump(300);
        cmtest::StandardErrorCapture errors;
        for (int read = 0; read < 2; ++read)
            EXPECT_NE(ReadAccessible("everything").find("radio button"), std::string::npos);
        // (Objects of the dialogs above, gone by now, may still be listed, and complained of.)
        const std::string said = errors.Stop();
        EXPECT_TRUE(LinesWith(said, "atk_relation").empty()) << said;
        sets.Hide();
    }
    {
        wxFrame owner(nullptr, wxID_ANY, wxT("owner"));
        AdditionalInfoDlg general(&owner, 0);
        // Read while the dialog runs, once it is up.
        wxTimer reading;
        reading.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxWindow* firstLabel = wxWindow::FindWindowById(1283);
            wxWindow* shown = firstLabel ? wxGetTopLevelParent(firstLabel) : nullptr;
            ASSERT_NE(shown, nullptr);
            const std::string fields = ReadAccessible("fields");
            const std::string rows = ReadAccessible("rows");
            for (int id : {1283, 1284, 1285}) {
                const std::string label = shown->FindWindow(id)->GetLabel().ToStdString();
                // Besides the list, only the inner window that takes its focus has its name.
                std::vector<std::string> named = LinesWith(fields, "|" + label + "|");
                std::erase(named, "panel|" + label + "|");
                EXPECT_EQ(named.size(), 1u) << id << "\n" << fields;
            }
            EXPECT_FALSE(LinesWith(rows, "list|list item|").empty()) << rows;
            EXPECT_FALSE(LinesWith(rows, "tree|tree item|").empty()) << rows;
            expectFocusNamed();
            static_cast<wxDialog*>(shown)->EndModal(wxID_OK);
        });
        reading.StartOnce(800);
        general.DoModal();
    }
    {
        // ETH network service opens with the focus on its adapter tree.
        win::NetConfiguration configuration;
        configuration.services = {{u"zk_eth", u"Gigabit Ethernet Zeko", {}}};
        {
            win::NetConfigWriteLock lock;
            ASSERT_TRUE(lock.Acquire(1000, u"test"));
            ASSERT_TRUE(win::WriteNetConfiguration(lock, configuration));
        }
        CameraList cameras;
        NetworkConfigDlg network(nullptr, cameras);
        wxTimer reading;
        // Its service is read as its row, and a reader is told when the selection moves.
        int told = 0;
        gulong listening = 0;
        wxTreeCtrl* tree = nullptr;
        wxTimer moving, checking;
        reading.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            expectFocusNamed();
            const std::string rows = ReadAccessible("rows");
            EXPECT_EQ(LinesWith(rows, "tree|tree item|Gigabit Ethernet Zeko|").size(), 1u) << rows;
            tree = static_cast<wxTreeCtrl*>(network.FindWindow(1083));
            tree->SelectItem(tree->AppendItem(tree->GetRootItem(), wxT("Adapter")));
            moving.StartOnce(300);
        });
        moving.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            listening = g_signal_connect_swapped(gtk_widget_get_accessible(tree->m_wxwindow),
                                                 "active-descendant-changed",
                                                 G_CALLBACK(+[](int* count) { ++*count; }), &told);
            tree->SelectItem(tree->GetRootItem());
            checking.StartOnce(300);
        });
        checking.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            EXPECT_EQ(told, 1);
            g_signal_handler_disconnect(gtk_widget_get_accessible(tree->m_wxwindow), listening);
            network.EndModal(wxID_OK);
        });
        reading.StartOnce(800);
        network.ShowModal();
    }
}

// A file chooser opened and closed with Escape, then two walks of the whole tree as a reader makes
// them: the toolkit says nothing of the chooser's objects. Its widgets share their accessible
// classes with the toolkit's containers, which the rows therefore leave alone.
TEST(AccessibilityGuiTest, WalksAfterAFileChooserPrintNoToolkitComplaint) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    cmtest::WindowManager wm; // gives the chooser the keyboard, as a desktop does
    if (!wm.Running())
        GTEST_SKIP() << "openbox is not installed";
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("Chooser"), wxDefaultPosition, wxSize(700, 400));
    auto* list = new CustomListCtrl(frame, 1010, wxPoint(0, 0), wxSize(340, 200));
    list->InsertColumn(0, wxT("Model"));
    list->InsertItem(0, wxT("ZK-1220"));
    auto* window = new CColumnTreeWnd(frame, 1082, wxPoint(350, 0), wxSize(340, 200));
    window->InsertColumn(wxT("Parameter"), 150);
    window->RecalcColumnWidths();
    window->GetTree().InsertItem(wxT("General"), nullptr, 1, true);
    frame->Show();
    cmtest::Pump(300);
    ASSERT_NE(ReadAccessible("everything").find("tree item"), std::string::npos);
    cmtest::StandardErrorCapture errors;
    {
        wxFileDialog chooser(frame, wxT("Support file"), wxString(), wxString(), wxT("*.zip"), wxFD_SAVE);
        wxTimer escape;
        int presses = 0;
        escape.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // Escape once the chooser is up; should it not listen, it is closed for it.
            if (++presses <= 4) {
                wxUIActionSimulator().Char(WXK_ESCAPE);
            } else {
                escape.Stop();
                chooser.EndModal(wxID_CANCEL);
            }
        });
        escape.Start(1000);
        EXPECT_EQ(chooser.ShowModal(), wxID_CANCEL);
        EXPECT_LE(presses, 4) << "the chooser did not hear Escape";
        escape.Stop();
    }
    cmtest::Pump(300);
    const std::string first = ReadAccessible("everything");
    const std::string second = ReadAccessible("everything");
    EXPECT_NE(second.find("tree item"), std::string::npos) << second;
    // The toolkit still complains of the chooser's own objects once the chooser is gone, as the
    // bridge lists them (as much without any of these controls): those aside, nothing; above all
    // nothing of a row's state, component or extents.
    const std::string said = errors.Stop();
    std::vector<std::string> complaints = LinesWith(said, "CRITICAL");
    std::erase_if(complaints, [](const std::string& line) {
        for (const char* bridge : {"atk_state_set_contains_state", "g_object_unref", "gtk_container_forall",
                                   "gtk_popover_get_modal"})
            if (line.find(bridge) != std::string::npos)
                return true;
        return false;
    });
    EXPECT_TRUE(complaints.empty()) << said;
    EXPECT_TRUE(LinesWith(said, "impl_GetExtents").empty()) << said;
    frame->Destroy();
    cmtest::Pump(50);
}

} // namespace
