/*
 * Times the queries a screen reader makes of each row (name, states, attributes and index) on
 * three Pemblon list and tree controls and, as a peer, on GTK's own tree view, each filled with
 * 1,000, 10,000 or 100,000 rows. walkRows builds each Pemblon control in a shown frame, and the
 * GTK peer builds its own window. All of them then call walk on the control's accessible object
 * again and again and report rows walked per second. fillTree gives both trees the same shape of
 * branches holding up to ten rows each.
 */
#include <benchmark/benchmark.h>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <string>

#include "pemblon/widgets/CheckTree.h"
#include "pemblon/widgets/CheckTreeItemData.h"
#include "pemblon/widgets/wxDragListCtrl.h"
#include "pemblon/widgets/wxDragTreeCtrl.h"

using PBN::Widgets::CheckTreeItemData;

namespace {

// What a screen reader asks of each row as it walks a list or tree: the row's object, its name,
// states, attributes and place; `container` is the control's accessible object.
void walk(AtkObject* container) {
    const gint count = atk_object_get_n_accessible_children(container);
    for (gint i = 0; i < count; ++i) {
        // The child comes back with a reference of its own, dropped at the end of the loop. The
        // state set is likewise referenced and the attribute set is owned by the caller, so each
        // query frees what it got and repeated walks do not grow memory.
        AtkObject* row = atk_object_ref_accessible_child(container, i);
        benchmark::DoNotOptimize(atk_object_get_name(row));
        g_object_unref(atk_object_ref_state_set(row));
        atk_attribute_set_free(atk_object_get_attributes(row));
        benchmark::DoNotOptimize(atk_object_get_index_in_parent(row));
        g_object_unref(row);
    }
}

AtkObject* rowsObject(const wxWindow* window) {
    // Takes the inner widget wx gives the window when it has one, and the outer GTK widget
    // otherwise.
    return gtk_widget_get_accessible(window->m_wxwindow != nullptr ? window->m_wxwindow : window->m_widget);
}

std::string rowText(long i) {
    return "row " + std::to_string(i);
}

// Walks a control of state.range(0) rows over and over; the rows walked a second are the same
// at every size when a walk costs what its rows do.
template <typename Make> void walkRows(benchmark::State& state, Make make) {
    const long rows = state.range(0);
    // The frame belongs to wx. Destroy only schedules its deletion, so ProcessIdle afterwards lets
    // wx delete it before the next benchmark builds another.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "rows", wxPoint(0, 0), wxSize(400, 400));
    AtkObject* container = make(frame, rows);
    frame->Show();
    for (auto _ : state) {
        walk(container);
    }
    // Counts rows rather than walks: 3 iterations over 10,000 rows report 30,000 items.
    state.SetItemsProcessed(state.iterations() * rows);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

void fillTree(wxTreeCtrl* tree, long rows) {
    // Both callers hide this root with wxTR_HIDE_ROOT, so the walk starts at the branches.
    const wxTreeItemId root = tree->AddRoot("root", -1, -1, new CheckTreeItemData());
    wxTreeItemId branch;
    for (long i = 0; i < rows; ++i) {
        // Every tenth row starts a branch under the root, and the nine after it nest in that
        // branch. For 25 rows, rows 0, 10 and 20 are branches holding 9, 9 and 4 rows. Row 0
        // always sets branch before it is used.
        if (i % 10 == 0) {
            branch = tree->AppendItem(root, rowText(i), 0, -1, new CheckTreeItemData());
        } else {
            tree->AppendItem(branch, rowText(i), 0, -1, new CheckTreeItemData());
        }
    }
    wxTreeItemIdValue cookie;
    // Only the root's direct children are expanded, which opens every branch since the nesting is
    // one level deep.
    for (wxTreeItemId child = tree->GetFirstChild(root, cookie); child.IsOk();
         child = tree->GetNextChild(root, cookie)) {
        tree->Expand(child);
    }
}

void BM_DragListWalk(benchmark::State& state) {
    walkRows(state, [](wxFrame* frame, long rows) {
        auto* list = new PBN::Widgets::wxDragListCtrl(frame, wxID_ANY);
        list->InsertColumn(0, "Name");
        list->InsertColumn(1, "Size");
        for (long i = 0; i < rows; ++i) {
            list->SetItem(list->InsertItem(i, rowText(i)), 1, std::to_string(i % 97) + " KB");
        }
        return rowsObject(list->rowsWindow());
    });
}

void BM_DragTreeWalk(benchmark::State& state) {
    walkRows(state, [](wxFrame* frame, long rows) {
        auto* tree = new PBN::Widgets::wxDragTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                      wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
        fillTree(tree, rows);
        return rowsObject(tree);
    });
}

void BM_CheckTreeWalk(benchmark::State& state) {
    walkRows(state, [](wxFrame* frame, long rows) {
        auto* tree = new PBN::Widgets::CheckTree(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                 wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
        fillTree(tree, rows);
        tree->enableCheck();
        return rowsObject(tree);
    });
}

// The peer: GTK's own list of as many rows, one text column, in the same frame's process.
void BM_ToolkitListWalk(benchmark::State& state) {
    const long rows = state.range(0);
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    for (long i = 0; i < rows; ++i) {
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, rowText(i).c_str(), -1);
    }
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    // The view keeps its own reference to the store, so dropping this one leaves destroying the
    // window to free both.
    g_object_unref(store);
    gtk_tree_view_append_column(
        GTK_TREE_VIEW(view),
        gtk_tree_view_column_new_with_attributes("Name", gtk_cell_renderer_text_new(), "text", 0, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    gtk_widget_show_all(window);
    AtkObject* container = gtk_widget_get_accessible(view);
    for (auto _ : state) {
        walk(container);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    gtk_widget_destroy(window);
}

} // namespace

// Each control is measured at 1,000, 10,000 and 100,000 rows so the per-row cost can be compared
// across sizes.
BENCHMARK(BM_DragListWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragTreeWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckTreeWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolkitListWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
