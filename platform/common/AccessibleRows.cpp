#include "platform/common/AccessibleRows.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

struct RowsState {
    std::shared_ptr<AccessibleRowSource> rows; // cleared by ForgetAccessibleRows
    wxWindow* window = nullptr;                // cleared with `rows`
    AtkRole role = ATK_ROLE_LIST_ITEM;
    AtkObject* container = nullptr; // not owned: the container owns this state
    // The rows' objects that readers asked for, by the key of their row; one reference each.
    std::unordered_map<uint64_t, AtkObject*> objects;
    bool looked = false; // a reader has asked for the rows
    // A notice called for and not yet given: of the selection only, or of everything.
    enum class Notice { None, Selection, Whole } pending = Notice::None;
    // The rows as the readers were last told of them, in order, and those told selected.
    std::vector<uint64_t> told;
    std::vector<uint64_t> toldSelected;
};

using StatePointer = std::shared_ptr<RowsState>;

const char* const stateKey = "zeko-accessible-rows";
const char* const ownAccessibleKey = "zeko-own-accessible";

// ---- The container: GTK's container object with the rows after its own children. ----

struct RowsContainer {
    GtkContainerAccessible parent;
};

struct RowsContainerClass {
    GtkContainerAccessibleClass parentClass;
};

AtkObjectClass* containerParentClass = nullptr;

RowsState* StateOf(AtkObject* container) {
    auto* state = static_cast<StatePointer*>(g_object_get_data(G_OBJECT(container), stateKey));
    return state ? state->get() : nullptr;
}

StatePointer* StatePointerOf(AtkObject* container) {
    return container ? static_cast<StatePointer*>(g_object_get_data(G_OBJECT(container), stateKey)) : nullptr;
}

gint OwnChildren(AtkObject* container) {
    return containerParentClass->get_n_children(container);
}

AccessibleRowSource* SourceOf(RowsState& state) {
    return state.container ? state.rows.get() : nullptr;
}

std::vector<uint64_t> CurrentKeys(AccessibleRowSource& source) {
    std::vector<uint64_t> keys(source.Count());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = source.Key(i);
    return keys;
}

// The rows' count; from the first question on, readers are told of changes.
size_t LookedAt(RowsState& state) {
    AccessibleRowSource* source = SourceOf(state);
    if (!source)
        return 0;
    if (!state.looked) {
        state.told = CurrentKeys(*source);
        for (size_t index : source->SelectedRows())
            state.toldSelected.push_back(source->Key(index));
    }
    state.looked = true;
    return source->Count();
}

GType RowObjectType();

struct RowObject {
    AtkObject parent;
    StatePointer* state;
    uint64_t key;
    gchar* name;
    // What the readers were last told of the row.
    AccessibleRow told;
};

struct RowObjectClass {
    AtkObjectClass parentClass;
};

AtkObjectClass* rowParentClass = nullptr;

// An object for the row of `key`, with one reference.
AtkObject* NewRowObject(const StatePointer& state, uint64_t key) {
    auto* row = static_cast<RowObject*>(g_object_new(RowObjectType(), nullptr));
    row->state = new StatePointer(state);
    row->key = key;
    atk_object_set_role(&row->parent, state->role);
    return &row->parent;
}

// The object of the row at `index`, made when first asked for; `told` is what the reader knows
// of a row it has not asked about yet.
AtkObject* ObjectOf(const StatePointer& state, size_t index, const AccessibleRow* told = nullptr) {
    AccessibleRowSource& source = *state->rows;
    const uint64_t key = source.Key(index);
    const auto found = state->objects.find(key);
    if (found != state->objects.end())
        return found->second;
    AtkObject* object = NewRowObject(state, key);
    reinterpret_cast<RowObject*>(object)->told = told ? *told : source.Row(index);
    state->objects.emplace(key, object);
    return object;
}

gint ContainerChildren(AtkObject* container) {
    const gint own = OwnChildren(container);
    RowsState* state = StateOf(container);
    return state ? own + static_cast<gint>(LookedAt(*state)) : own;
}

AtkObject* ContainerChild(AtkObject* container, gint index) {
    const gint own = OwnChildren(container);
    if (index < 0)
        return nullptr;
    if (index < own)
        return containerParentClass->ref_child(container, index);
    StatePointer* state = StatePointerOf(container);
    if (!state)
        return nullptr;
    const size_t row = static_cast<size_t>(index - own);
    if (row >= LookedAt(**state))
        return nullptr;
    return ATK_OBJECT(g_object_ref(ObjectOf(*state, row)));
}

void DropState(gpointer data) {
    auto* state = static_cast<StatePointer*>(data);
    for (const auto& [key, object] : (*state)->objects)
        g_object_unref(object);
    (*state)->objects.clear();
    (*state)->rows = nullptr;
    (*state)->window = nullptr;
    (*state)->container = nullptr;
    delete state;
}

void ContainerClassInit(gpointer klass, gpointer) {
    containerParentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = ContainerChildren;
    atk->ref_child = ContainerChild;
}

GType ContainerType() {
    static const GType type = g_type_register_static_simple(
        GTK_TYPE_CONTAINER_ACCESSIBLE, "ZekoAccessibleRows", sizeof(RowsContainerClass), ContainerClassInit,
        sizeof(RowsContainer), nullptr, GTypeFlags(0));
    return type;
}

// ---- The rows. ----

// Where the object's row is now; none once the row is gone or the control forgotten.
std::optional<size_t> IndexOf(const RowObject* row) {
    if (!row->state)
        return std::nullopt;
    AccessibleRowSource* source = SourceOf(**row->state);
    return source ? source->IndexOf(row->key) : std::nullopt;
}

bool RowAt(const RowObject* row, AccessibleRow& shown) {
    const std::optional<size_t> index = IndexOf(row);
    if (!index)
        return false;
    shown = (*row->state)->rows->Row(*index);
    return true;
}

const gchar* RowName(AtkObject* object) {
    auto* row = reinterpret_cast<RowObject*>(object);
    AccessibleRow shown;
    g_free(row->name);
    row->name = g_strdup(RowAt(row, shown) ? shown.name.utf8_str().data() : "");
    return row->name;
}

AtkObject* RowParent(AtkObject* object) {
    auto* row = reinterpret_cast<RowObject*>(object);
    return row->state ? (*row->state)->container : nullptr;
}

gint RowIndex(AtkObject* object) {
    auto* row = reinterpret_cast<RowObject*>(object);
    AtkObject* container = RowParent(object);
    const std::optional<size_t> index = IndexOf(row);
    return container && index ? OwnChildren(container) + static_cast<gint>(*index) : -1;
}

AtkStateSet* RowStates(AtkObject* object) {
    auto* row = reinterpret_cast<RowObject*>(object);
    AtkStateSet* set = atk_state_set_new();
    AccessibleRow shown;
    if (!RowAt(row, shown)) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SELECTABLE, ATK_STATE_TRANSIENT})
        atk_state_set_add_state(set, s);
    // A hidden control's rows are there but not shown (the tree outside expert mode).
    AtkObject* container = RowParent(object);
    GtkWidget* widget = container ? gtk_accessible_get_widget(GTK_ACCESSIBLE(container)) : nullptr;
    if (widget && gtk_widget_get_mapped(widget)) {
        atk_state_set_add_state(set, ATK_STATE_VISIBLE);
        atk_state_set_add_state(set, ATK_STATE_SHOWING);
    }
    if (shown.selected)
        atk_state_set_add_state(set, ATK_STATE_SELECTED);
    if (shown.expandable)
        atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
    if (shown.expanded)
        atk_state_set_add_state(set, ATK_STATE_EXPANDED);
    if (shown.check != AccessibleCheck::None)
        atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
    if (shown.check == AccessibleCheck::Checked)
        atk_state_set_add_state(set, ATK_STATE_CHECKED);
    if (shown.check == AccessibleCheck::Mixed)
        atk_state_set_add_state(set, ATK_STATE_INDETERMINATE);
    return set;
}

// The tree level as readers take it from a tree row: the "level" attribute, and the row of the
// branch through the node-child-of relation.
AtkAttributeSet* RowAttributes(AtkObject* object) {
    AccessibleRow shown;
    if (!RowAt(reinterpret_cast<RowObject*>(object), shown) || shown.level <= 0)
        return nullptr;
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup("level");
    attribute->value = g_strdup_printf("%d", shown.level);
    return g_slist_prepend(nullptr, attribute);
}

AtkRelationSet* RowRelations(AtkObject* object) {
    auto* row = reinterpret_cast<RowObject*>(object);
    AtkRelationSet* set = atk_relation_set_new();
    AccessibleRow shown;
    if (!RowAt(row, shown) || shown.parentRow < 0 ||
        static_cast<size_t>(shown.parentRow) >= (*row->state)->rows->Count())
        return set;
    AtkObject* targets[] = {ObjectOf(*row->state, static_cast<size_t>(shown.parentRow))};
    if (targets[0] == object)
        return set;
    AtkRelation* relation = atk_relation_new(targets, 1, ATK_RELATION_NODE_CHILD_OF);
    atk_relation_set_add(set, relation);
    g_object_unref(relation);
    return set;
}

void RowExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    auto* row = reinterpret_cast<RowObject*>(component);
    *x = *y = *width = *height = 0;
    const std::optional<size_t> index = IndexOf(row);
    if (!index || !(*row->state)->window)
        return;
    wxWindow* window = (*row->state)->window;
    const wxRect area = (*row->state)->rows->Area(*index);
    wxPoint at = area.GetPosition();
    if (coords == ATK_XY_SCREEN) {
        at = window->ClientToScreen(at);
    } else if (coords == ATK_XY_WINDOW) {
        at = window->ClientToScreen(at);
        if (const wxWindow* top = wxGetTopLevelParent(window))
            at -= top->ClientToScreen(wxPoint(0, 0));
    }
    *x = at.x;
    *y = at.y;
    *width = area.GetWidth();
    *height = area.GetHeight();
}

void RowComponentInit(gpointer iface, gpointer) {
    static_cast<AtkComponentIface*>(iface)->get_extents = RowExtents;
}

void RowFinalize(GObject* object) {
    auto* row = reinterpret_cast<RowObject*>(object);
    delete row->state;
    row->state = nullptr;
    g_free(row->name);
    row->told.~AccessibleRow();
    G_OBJECT_CLASS(rowParentClass)->finalize(object);
}

void RowClassInit(gpointer klass, gpointer) {
    rowParentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = RowName;
    atk->get_parent = RowParent;
    atk->get_index_in_parent = RowIndex;
    atk->ref_state_set = RowStates;
    atk->get_attributes = RowAttributes;
    atk->ref_relation_set = RowRelations;
    G_OBJECT_CLASS(klass)->finalize = RowFinalize;
}

void RowInit(GTypeInstance* instance, gpointer) {
    auto* row = reinterpret_cast<RowObject*>(instance);
    row->state = nullptr;
    row->key = 0;
    row->name = nullptr;
    new (&row->told) AccessibleRow();
}

GType RowObjectType() {
    static const GType type = [] {
        const GType t =
            g_type_register_static_simple(ATK_TYPE_OBJECT, "ZekoAccessibleRow", sizeof(RowObjectClass),
                                          RowClassInit, sizeof(RowObject), RowInit, GTypeFlags(0));
        const GInterfaceInfo component{RowComponentInit, nullptr, nullptr};
        g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
        return t;
    }();
    return type;
}

// ---- Handing the container to the readers. ----

// wx's drawing area, the widget class of every wx window that paints itself, asks this before
// it makes its usual accessible object: a control that has rows answers with its own. Only wx's
// class is touched, never one that a GTK widget uses, and every other wx window gets what GTK
// gives it.
using AccessibleGetter = AtkObject* (*)(GtkWidget*);

std::map<GType, AccessibleGetter>& Originals() {
    static std::map<GType, AccessibleGetter> originals;
    return originals;
}

AtkObject* OwnOrUsualAccessible(GtkWidget* widget) {
    if (auto* own = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(widget), ownAccessibleKey)))
        return own;
    for (GType type = G_OBJECT_TYPE(widget); type; type = g_type_parent(type)) {
        const auto found = Originals().find(type);
        if (found != Originals().end())
            return found->second(widget);
    }
    return nullptr;
}

bool AnswerForOwnAccessibles(GtkWidget* widget) {
    const GType type = G_OBJECT_TYPE(widget);
    if (Originals().count(type))
        return true;
    // Only wx's own drawing area.
    if (std::strcmp(g_type_name(type), "wxPizza") != 0)
        return false;
    auto* klass = GTK_WIDGET_GET_CLASS(widget);
    Originals()[type] = klass->get_accessible;
    klass->get_accessible = OwnOrUsualAccessible;
    return true;
}

void ReleaseOwnAccessible(gpointer data) {
    auto* accessible = static_cast<AtkObject*>(data);
    if (RowsState* state = StateOf(accessible)) {
        state->rows = nullptr;
        state->window = nullptr;
    }
    gtk_accessible_set_widget(GTK_ACCESSIBLE(accessible), nullptr);
    g_object_unref(accessible);
}

void OnWidgetDestroy(GtkWidget* widget, gpointer) {
    // Readers may keep the object a while longer: it then has no widget and no rows.
    g_object_set_data(G_OBJECT(widget), ownAccessibleKey, nullptr);
}

// The widget that paints the rows and takes the focus (a scrolled window's inner widget).
GtkWidget* FocusWidget(wxWindow* window) {
    if (!window)
        return nullptr;
    return window->m_wxwindow ? window->m_wxwindow : window->m_widget;
}

StatePointer* InstalledState(wxWindow* window, AtkObject** container) {
    GtkWidget* widget = FocusWidget(window);
    *container =
        widget ? static_cast<AtkObject*>(g_object_get_data(G_OBJECT(widget), ownAccessibleKey)) : nullptr;
    return StatePointerOf(*container);
}

} // namespace

void SetAccessibleRows(wxWindow* window, AccessibleRowKind kind, std::shared_ptr<AccessibleRowSource> rows) {
    GtkWidget* widget = FocusWidget(window);
    if (!widget || g_object_get_data(G_OBJECT(widget), ownAccessibleKey) || !AnswerForOwnAccessibles(widget))
        return;
    AtkObject* container = ATK_OBJECT(g_object_new(ContainerType(), "widget", widget, nullptr));
    atk_object_initialize(container, widget);
    atk_object_set_role(container, kind == AccessibleRowKind::TreeItem ? ATK_ROLE_TREE : ATK_ROLE_LIST);
    auto state = std::make_shared<RowsState>();
    state->rows = std::move(rows);
    state->window = window;
    state->role = kind == AccessibleRowKind::TreeItem ? ATK_ROLE_TREE_ITEM : ATK_ROLE_LIST_ITEM;
    state->container = container;
    g_object_set_data_full(G_OBJECT(container), stateKey, new StatePointer(state), DropState);
    g_object_set_data_full(G_OBJECT(widget), ownAccessibleKey, container, ReleaseOwnAccessible);
    g_signal_connect(widget, "destroy", G_CALLBACK(OnWidgetDestroy), nullptr);
}

void ForgetAccessibleRows(wxWindow* window) {
    AtkObject* container = nullptr;
    if (StatePointer* state = InstalledState(window, &container)) {
        (*state)->rows = nullptr;
        (*state)->window = nullptr;
    }
}

namespace {

// Tells the readers what changed of a row they hold, at `index` now, since they were last told.
void TellRowChanges(AtkObject* container, AccessibleRowSource& source, AtkObject* object, size_t index) {
    auto* shown = reinterpret_cast<RowObject*>(object);
    const AccessibleRow row = source.Row(index);
    const AccessibleRow told = std::exchange(shown->told, row);
    if (row.name != told.name)
        g_object_notify(G_OBJECT(object), "accessible-name");
    if (row.expanded != told.expanded)
        atk_object_notify_state_change(object, ATK_STATE_EXPANDED, row.expanded);
    if (row.check != told.check) {
        atk_object_notify_state_change(object, ATK_STATE_CHECKED, row.check == AccessibleCheck::Checked);
        atk_object_notify_state_change(object, ATK_STATE_INDETERMINATE, row.check == AccessibleCheck::Mixed);
    }
    if (row.selected != told.selected) {
        atk_object_notify_state_change(object, ATK_STATE_SELECTED, row.selected);
        if (row.selected)
            g_signal_emit_by_name(container, "active-descendant-changed", object);
    }
}

// A row the readers hear of now is said unselected to them, so that they follow the selection
// onto it.
AccessibleRow Unheard(AccessibleRowSource& source, size_t index) {
    AccessibleRow row = source.Row(index);
    row.selected = false;
    return row;
}

// The rows selected now get an object each, which readers follow; the keys of these rows.
std::vector<uint64_t> SelectedObjects(const StatePointer& state, AccessibleRowSource& source) {
    std::vector<uint64_t> keys;
    for (size_t index : source.SelectedRows()) {
        if (index < source.Count()) {
            const AccessibleRow row = Unheard(source, index);
            ObjectOf(state, index, &row);
            keys.push_back(source.Key(index));
        }
    }
    return keys;
}

// Tells the readers of the rows that were selected or are now, and nothing else: a selection
// moved in a hundred thousand rows costs what it does in ten.
void TellSelection(AtkObject* container, const StatePointer& state, AccessibleRowSource& source) {
    std::vector<uint64_t> keys = SelectedObjects(state, source);
    std::vector<uint64_t> asked = state->toldSelected;
    asked.insert(asked.end(), keys.begin(), keys.end());
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    for (uint64_t key : asked) {
        const auto held = state->objects.find(key);
        const std::optional<size_t> index = source.IndexOf(key);
        if (held != state->objects.end() && index)
            TellRowChanges(container, source, held->second, *index);
    }
    state->toldSelected = std::move(keys);
}

} // namespace

void NotifyAccessibleRows(wxWindow* window) {
    AtkObject* container = nullptr;
    StatePointer* pointer = InstalledState(window, &container);
    if (!pointer || !(*pointer)->rows)
        return;
    // Kept for the whole notice: a reader's handler may do anything meanwhile.
    const StatePointer state = *pointer;
    const std::shared_ptr<AccessibleRowSource> rows = state->rows;
    AccessibleRowSource& source = *rows;
    source.Changed();
    // Nothing to tell before a reader has looked at the rows.
    if (!state->looked)
        return;
    const gint own = OwnChildren(container);
    std::vector<uint64_t> keys = CurrentKeys(source);
    const std::unordered_set<uint64_t> now(keys.begin(), keys.end());
    const std::unordered_set<uint64_t> before(state->told.begin(), state->told.end());
    // Rows gone, the last first, so that each place is where the readers have the row then.
    for (size_t i = state->told.size(); i-- > 0;) {
        const uint64_t key = state->told[i];
        if (now.count(key))
            continue;
        // A row no reader asked for is told of with an object made for it, already gone.
        const auto found = state->objects.find(key);
        AtkObject* gone = found != state->objects.end() ? found->second : NewRowObject(state, key);
        if (found != state->objects.end())
            state->objects.erase(found);
        g_signal_emit_by_name(container, "children-changed::remove", own + gint(i), gone);
        g_object_unref(gone);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        if (before.count(keys[i]))
            continue;
        const AccessibleRow row = Unheard(source, i);
        g_signal_emit_by_name(container, "children-changed::add", own + gint(i), ObjectOf(state, i, &row));
    }
    state->told = std::move(keys);
    state->toldSelected = SelectedObjects(state, source);
    // What changed of the rows the readers hold (taken first: a reader's handler may ask for more).
    std::vector<std::pair<uint64_t, AtkObject*>> held(state->objects.begin(), state->objects.end());
    for (const auto& [key, object] : held) {
        const std::optional<size_t> index = source.IndexOf(key);
        if (index) {
            TellRowChanges(container, source, object, *index);
        } else {
            // Asked for and gone again before the readers were told of it.
            state->objects.erase(key);
            g_object_unref(object);
        }
    }
}

namespace {

void NoticeLater(wxWindow* window, const StatePointer& state, RowsState::Notice notice) {
    if (!state->looked)
        return;
    const bool called = state->pending != RowsState::Notice::None;
    state->pending = std::max(state->pending, notice);
    if (called)
        return;
    const std::weak_ptr<RowsState> pending = state;
    window->CallAfter([window, pending] {
        const StatePointer state = pending.lock();
        if (!state)
            return;
        const RowsState::Notice notice = std::exchange(state->pending, RowsState::Notice::None);
        if (notice == RowsState::Notice::Whole) {
            NotifyAccessibleRows(window);
        } else if (const std::shared_ptr<AccessibleRowSource> rows = state->rows; rows && state->container) {
            TellSelection(state->container, state, *rows);
        }
    });
}

} // namespace

void NotifyAccessibleRowsLater(wxWindow* window) {
    AtkObject* container = nullptr;
    StatePointer* pointer = InstalledState(window, &container);
    if (!pointer || !(*pointer)->rows)
        return;
    // Questions asked before the notice are answered from the rows as they are now.
    (*pointer)->rows->Changed();
    NoticeLater(window, *pointer, RowsState::Notice::Whole);
}

void NotifyAccessibleSelectionLater(wxWindow* window) {
    AtkObject* container = nullptr;
    StatePointer* pointer = InstalledState(window, &container);
    if (pointer && (*pointer)->rows)
        NoticeLater(window, *pointer, RowsState::Notice::Selection);
}
