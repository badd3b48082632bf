// The widgets as a screen reader reads them: their accessible tree walked over AT-SPI by a reader
// in another process, on a session bus of this program's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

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

// The accessible object of the window that holds a control's rows.
AtkObject* rowsObject(wxWindow* window) {
    return gtk_widget_get_accessible(window->m_wxwindow != nullptr ? window->m_wxwindow : window->m_widget);
}

// Rows of a tree in branches of ten, all open.
void fillTree(wxTreeCtrl* tree, int rows) {
    const wxTreeItemId root = tree->AddRoot("root", -1, -1, new CheckTreeItemData());
    wxTreeItemId branch;
    for (int i = 0; i < rows; ++i) {
        if (i % 10 == 0) {
            branch = tree->AppendItem(root, wxString::Format("branch %d", i), 0, -1, new CheckTreeItemData());
        } else {
            tree->AppendItem(branch, wxString::Format("leaf %d", i), 0, -1, new CheckTreeItemData());
        }
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(root, cookie); child.IsOk();
         child = tree->GetNextChild(root, cookie)) {
        tree->Expand(child);
    }
}

// The lines of a reader's output that start with `container|`, as a set.
std::set<std::string> linesOf(const std::string& text, const std::string& container) {
    std::set<std::string> lines;
    for (const std::string& line : LinesWith(text, container + "|")) {
        if (line.rfind(container + "|", 0) == 0) {
            lines.insert(line);
        }
    }
    return lines;
}

// A thousand rows of each control are read in a time of the order of the toolkit's own list of a
// thousand rows, read in the same walk; a row inserted at the top is one new row to the reader,
// every other row keeping its object and its name.
TEST(WidgetsAccessibility, AThousandRowsAreReadAsTheToolkitsListIsAndAnInsertIsOneNewRow) {
    ASSERT_TRUE(zeko::test::AccessibilityBusRunning()) << "dbus-daemon could not be started";
    constexpr int rows = 1000;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "thousand", wxPoint(20, 20), wxSize(760, 300));
    auto* list =
        new PBN::Widgets::wxDragListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(250, 280), wxLC_REPORT);
    list->InsertColumn(0, "Name");
    list->InsertColumn(1, "Size");
    for (int i = 0; i < rows; ++i) {
        list->SetItem(list->InsertItem(i, wxString::Format("row %d", i)), 1,
                      wxString::Format("%d KB", i % 97));
    }
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    auto* drags = new PBN::Widgets::wxDragTreeCtrl(frame, wxID_ANY, wxPoint(255, 0), wxSize(250, 280),
                                                   wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    fillTree(drags, rows);
    auto* checks =
        new TestTree(frame, wxID_ANY, wxPoint(510, 0), wxSize(250, 280), wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    fillTree(checks, rows);
    checks->enableCheck();
    const std::map<std::string, wxWindow*> controls{{"drag list", const_cast<wxWindow*>(list->rowsWindow())},
                                                    {"drag tree", drags},
                                                    {"check tree", checks}};
    for (const auto& [name, window] : controls) {
        atk_object_set_name(rowsObject(window), name.c_str());
    }
    // The toolkit's own list of as many rows, a row said as the drag list says its rows.
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    for (int i = 0; i < rows; ++i) {
        const std::string text =
            "Name: row " + std::to_string(i) + ", Size: " + std::to_string(i % 97) + " KB";
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, text.c_str(), -1);
    }
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_append_column(
        GTK_TREE_VIEW(view),
        gtk_tree_view_column_new_with_attributes("Name", gtk_cell_renderer_text_new(), "text", 0, nullptr));
    atk_object_set_name(gtk_widget_get_accessible(view), "toolkit list");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    gtk_window_set_default_size(GTK_WINDOW(window), 250, 280);
    gtk_widget_show_all(window);
    ASSERT_TRUE(WidgetsTest::showAndWait(frame, checks));
    ASSERT_TRUE(WidgetsTest::pumpUntil([view] { return gtk_widget_get_mapped(view) != FALSE; }));

    // Four thousand rows read one question at a time, under the sanitizers, on a busy machine.
    constexpr int deadline = 180000;
    const std::string timed = ReadAccessible("timed", deadline);
    const auto timeOf = [&timed](const std::string& name) {
        const std::vector<std::string> found = LinesWith(timed, "|" + name + "|");
        int count = 0;
        double seconds = -1;
        if (found.size() != 1 || std::sscanf(found[0].substr(found[0].find(name) + name.size()).c_str(),
                                             "|%d|%lf", &count, &seconds) != 2) {
            return std::pair{-1, -1.0};
        }
        return std::pair{count, seconds};
    };
    const auto [toolkitRows, toolkit] = timeOf("toolkit list");
    ASSERT_EQ(toolkitRows, rows) << timed;
    for (const auto& [name, window] : controls) {
        const auto [count, seconds] = timeOf(name);
        ASSERT_EQ(count, rows) << name << "\n" << timed;
        // A tenth of a second beside it for the timer's grain on a busy machine.
        ASSERT_LE(seconds, 3 * toolkit + 0.1) << name << "\n" << timed;
    }

    // The reader hears the selection move onto a row it has read, far down the list.
    int told = 0;
    AtkObject* listObject = rowsObject(controls.at("drag list"));
    const gulong listening = g_signal_connect_swapped(listObject, "active-descendant-changed",
                                                      G_CALLBACK(+[](int* count) { ++*count; }), &told);
    list->SetItemState(rows - 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(WidgetsTest::pumpUntil([&told] { return told == 1; }));
    g_signal_handler_disconnect(listObject, listening);

    const std::string before = ReadAccessible("objects", deadline);
    list->InsertItem(0, "new");
    drags->PrependItem(drags->GetRootItem(), "new");
    checks->PrependItem(checks->GetRootItem(), "new");
    const std::string after = ReadAccessible("objects", deadline);
    for (const auto& [name, window] : controls) {
        const std::set<std::string> was = linesOf(before, name);
        const std::set<std::string> is = linesOf(after, name);
        ASSERT_EQ(was.size(), static_cast<size_t>(rows)) << name;
        std::vector<std::string> added;
        std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(added));
        ASSERT_EQ(added.size(), 1u) << name << ": " << added.size() << " rows new or renamed";
        EXPECT_EQ(added[0].substr(added[0].rfind('|')), name == "drag list" ? "|Name: new" : "|new") << name;
        EXPECT_TRUE(std::includes(is.begin(), is.end(), was.begin(), was.end())) << name;
    }
    gtk_widget_destroy(window);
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
