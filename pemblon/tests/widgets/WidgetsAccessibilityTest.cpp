// The widgets as a screen reader reads them: their accessible tree walked over AT-SPI by a reader
// in another process, on a session bus of this program's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <gtk/gtk.h>
#include <wx/clrpicker.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "WidgetsTestSupport.h"
#include "pemblon/widgets/CheckTree.h"
#include "pemblon/widgets/FontCombo.h"
#include "pemblon/widgets/FontDialog.h"
#include "pemblon/widgets/wxDragListCtrl.h"
#include "pemblon/widgets/wxDragTreeCtrl.h"
#include "platform/common/tests/AccessibleReader.h"

using PBN::Widgets::CheckTree;
using PBN::Widgets::CheckTreeItemData;
using WidgetsTest::pump;
using zeko::test::LinesWith;
using zeko::test::ReadAccessible;

namespace {

class TestTree : public CheckTree {
public:
    using CheckTree::checkItem;
    using CheckTree::CheckTree;
};

// Each expected line of a "said" walk is there once, whole.
void expectSaid(const std::string& said, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const std::vector<std::string> found = LinesWith(said, line);
        EXPECT_EQ(std::count(found.begin(), found.end(), line), 1) << line << "\n" << said;
    }
}

// The accessible row a reader is given for the window's row named `name` (a reference), or none.
AtkObject* RowNamed(wxWindow* window, const char* name) {
    AtkObject* rows = gtk_widget_get_accessible(window->m_wxwindow ? window->m_wxwindow : window->m_widget);
    for (int i = 0; rows != nullptr && i < atk_object_get_n_accessible_children(rows); ++i) {
        AtkObject* row = atk_object_ref_accessible_child(rows, i);
        if (row != nullptr && std::strcmp(atk_object_get_name(row), name) == 0) {
            return row;
        }
        if (row != nullptr) {
            g_object_unref(row);
        }
    }
    return nullptr;
}

// "state:value" of each state change a row announces to the readers.
void Heard(AtkObject*, gchar* state, gboolean value, gpointer said) {
    *static_cast<std::string*>(said) += std::string(state) + (value ? ":1 " : ":0 ");
}

// Every row of the three self-painted controls with its text, check box, expansion and level;
// the drag list made in two steps, as a program that creates it by name does.
TEST(WidgetsAccessibility, RowsAreReadWithTheirTextCheckExpansionAndLevel) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "rows", wxPoint(20, 20), wxSize(760, 300));
    auto* checks = new TestTree(frame, wxID_ANY, wxPoint(0, 0), wxSize(250, 280));
    const wxTreeItemId root = checks->AddRoot("root", -1, -1, new CheckTreeItemData());
    const wxTreeItemId p = checks->AppendItem(root, "P", 0, -1, new CheckTreeItemData());
    const wxTreeItemId a = checks->AppendItem(p, "A", 0, -1, new CheckTreeItemData());
    checks->AppendItem(p, "B", 0, -1, new CheckTreeItemData());
    const wxTreeItemId q = checks->AppendItem(root, "Q", 0, -1, new CheckTreeItemData());
    checks->AppendItem(q, "R", 0, -1, new CheckTreeItemData());
    checks->SelectItem(q);
    checks->AppendItem(root, "no data", 0);
    checks->Expand(root);
    checks->Expand(p);
    checks->enableCheck();
    checks->checkItem(a, CheckTreeItemData::CHECKED);

    auto* list = new PBN::Widgets::wxDragListCtrl();
    list->Create(frame, wxID_ANY, wxPoint(255, 0), wxSize(250, 280), wxLC_REPORT);
    list->InsertColumn(0, "Name");
    list->InsertColumn(1, "Size");
    for (const char* name : {"one", "two"}) {
        list->SetItem(list->InsertItem(list->GetItemCount(), name), 1,
                      name == std::string("one") ? "1 KB" : "");
    }
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    auto* drags = new PBN::Widgets::wxDragTreeCtrl(frame, wxID_ANY, wxPoint(510, 0), wxSize(250, 280));
    const wxTreeItemId top = drags->AddRoot("top");
    const wxTreeItemId branch = drags->AppendItem(top, "A branch");
    drags->AppendItem(branch, "a1");
    drags->SelectItem(drags->AppendItem(top, "B leaf"));
    drags->Expand(top);
    drags->Expand(branch);
    ASSERT_TRUE(WidgetsTest::showAndWait(frame, drags));

    const std::string before = ReadAccessible("said");
    expectSaid(before, {"tree item|root|checkable,expandable,expanded|1",
                        "tree item|P|checkable,indeterminate,expandable,expanded|2",
                        "tree item|A|checkable,checked|3", "tree item|B|checkable|3",
                        "tree item|Q|checkable,expandable,selected|2", "tree item|no data|-|2",
                        "list item|Name: one, Size: 1 KB|-|-", "list item|Name: two|selected|-",
                        "tree item|top|expandable,expanded|1", "tree item|A branch|expandable,expanded|2",
                        "tree item|a1|-|3", "tree item|B leaf|selected|2"});
    // The list's focus is on the object that holds its rows.
    list->SetFocus();
    pump(100);
    const std::string focused = ReadAccessible("focused");
    EXPECT_EQ(LinesWith(focused, "list|").size(), 1u) << focused;

    // The reader follows a check cleared by Space on the keyboard, and hears it cleared; then a
    // closed branch and the boxes switched off.
    AtkObject* rowA = RowNamed(checks, "A");
    ASSERT_NE(rowA, nullptr);
    std::string heard;
    const gulong listening = g_signal_connect(rowA, "state-change", G_CALLBACK(Heard), &heard);
    checks->SetFocusedItem(a);
    checks->SetFocus();
    ASSERT_TRUE(
        WidgetsTest::pumpUntil([&] { return frame->IsActive() && wxWindow::FindFocus() == checks; }, 5000));
    wxUIActionSimulator().Char(WXK_SPACE);
    EXPECT_TRUE(WidgetsTest::pumpUntil([&] { return heard.find("checked:0") != std::string::npos; }, 5000))
        << heard;
    g_signal_handler_disconnect(rowA, listening);
    g_object_unref(rowA);
    drags->Collapse(branch);
    pump(100);
    const std::string after = ReadAccessible("said");
    expectSaid(after, {"tree item|P|checkable,expandable,expanded|2", "tree item|A|checkable,selected|3",
                       "tree item|A branch|expandable|2"});
    EXPECT_TRUE(LinesWith(after, "|a1|").empty()) << after;
    checks->disableCheck();
    pump(100);
    expectSaid(ReadAccessible("said"), {"tree item|P|expandable,expanded|2"});
    frame->Destroy();
    pump(50);
}

// The font dialog's face and size fields and its colour button are said with their labels.
TEST(WidgetsAccessibility, FontDialogFieldsAreNamedByTheirLabels) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    PBN::Widgets::FontDialog dialog(nullptr, PBN::Widgets::OFont());
    ASSERT_TRUE(WidgetsTest::showAndWait(&dialog, dialog.FindWindow(PBN::Widgets::FontDialog::ID_COLOR)));
    expectSaid(ReadAccessible("said"), {"text|Font|-|-", "text|Size|-|-", "push button|Color|-|-"});
    dialog.Hide();
    pump(50);
}

} // namespace
