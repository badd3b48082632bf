#include "platform/common/AccessibleText.h"

#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/window.h>

namespace {

// The widget that takes the focus: a painting window's drawing area, a field's entry.
AtkObject* FocusAccessible(wxWindow* window) {
    if (!window)
        return nullptr;
    GtkWidget* widget = window->m_wxwindow ? window->m_wxwindow : window->GetConnectWidget();
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

// The label inside a button holds the button's accessible object as its parent. A reader given
// that label (as the button's "labelled by") keeps it for a while, and the button's object with
// it: after the dialog's end every walk of the program would still find that object, without its
// widget. The button's end ends the hold.
void ReleaseInnerLabel(GtkWidget* button, gpointer) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
    if (!label)
        return;
    AtkObject* labelObject = gtk_widget_get_accessible(label);
    if (atk_object_get_parent(labelObject) == gtk_widget_get_accessible(button))
        atk_object_set_parent(labelObject, nullptr);
}

} // namespace

wxWindow* ListItemArea(const wxListCtrl& list) {
    // The inner window's class has no class information of its own (its class name reads
    // "wxWindow") and is only declared: it is found by the address the list keeps of it.
    const void* area = list.m_mainWin;
    for (wxWindow* child : list.GetChildren())
        if (static_cast<const void*>(child) == area)
            return child;
    return const_cast<wxListCtrl*>(&list);
}

void SetAccessibleText(wxWindow* window, const wxString& text) {
    GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr;
    if (!accessible)
        return;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // A static text, not a label: readers ask a label for its text interface, which the widget's
    // accessible object does not have, and every such question prints a toolkit assertion.
    atk_object_set_role(accessible, ATK_ROLE_STATIC);
    atk_object_set_name(accessible, utf8.data());
    atk_object_set_description(accessible, utf8.data());
}

void SetAccessibleName(wxWindow* window, const wxString& name) {
    const wxScopedCharBuffer utf8 = name.utf8_str();
    if (AtkObject* accessible = FocusAccessible(window))
        atk_object_set_name(accessible, utf8.data());
    // A list's rows are painted by an inner window, which takes the focus for the list: that is
    // the object a reader announces when the dialog opens, so it is said with the list's name.
    auto* list = dynamic_cast<wxListCtrl*>(window);
    if (!list && window)
        list = dynamic_cast<wxListCtrl*>(window->GetParent());
    if (!list)
        return;
    wxWindow* inner = ListItemArea(*list);
    if (inner != window && inner != list)
        if (AtkObject* accessible = FocusAccessible(inner))
            atk_object_set_name(accessible, utf8.data());
}

void SetAccessibleLabel(wxWindow* label, wxWindow* field) {
    AtkObject* labelObject =
        label ? gtk_widget_get_accessible(static_cast<GtkWidget*>(label->GetHandle())) : nullptr;
    AtkObject* fieldObject = FocusAccessible(field);
    if (!labelObject || !fieldObject)
        return;
    atk_object_set_name(fieldObject, wxControl::RemoveMnemonics(label->GetLabel()).utf8_str().data());
    // Adding a relation that stands already changes nothing.
    atk_object_add_relationship(fieldObject, ATK_RELATION_LABELLED_BY, labelObject);
    atk_object_add_relationship(labelObject, ATK_RELATION_LABEL_FOR, fieldObject);
}

void TieOwnLabels(wxWindow* top) {
    if (!top)
        return;
    for (wxWindow* child : top->GetChildren()) {
        TieOwnLabels(child);
        if (!dynamic_cast<wxCheckBox*>(child) && !dynamic_cast<wxRadioButton*>(child) &&
            !dynamic_cast<wxStaticBox*>(child))
            continue;
        GtkWidget* control = child->GetConnectWidget();
        if (GTK_IS_FRAME(child->m_widget))
            control = child->m_widget;
        GtkWidget* label = nullptr;
        if (GTK_IS_FRAME(control))
            label = gtk_frame_get_label_widget(GTK_FRAME(control));
        else if (GTK_IS_BIN(control))
            label = gtk_bin_get_child(GTK_BIN(control));
        if (!label || !GTK_IS_LABEL(label))
            continue;
        AtkObject* controlObject = gtk_widget_get_accessible(control);
        AtkObject* labelObject = gtk_widget_get_accessible(label);
        // A radio button's object adds its group to its relations when they are first asked for,
        // after dropping a group relation it takes for stale; with none there yet but ours, that
        // drop asserts at every read. Asked once before ours is added, the group stands first.
        if (GTK_IS_RADIO_BUTTON(control))
            g_object_unref(atk_object_ref_relation_set(controlObject));
        atk_object_set_name(controlObject, wxControl::RemoveMnemonics(child->GetLabel()).utf8_str().data());
        atk_object_add_relationship(controlObject, ATK_RELATION_LABELLED_BY, labelObject);
        atk_object_add_relationship(labelObject, ATK_RELATION_LABEL_FOR, controlObject);
        if (GTK_IS_BUTTON(control) &&
            !g_signal_handler_find(control, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                   reinterpret_cast<gpointer>(ReleaseInnerLabel), nullptr))
            g_signal_connect(control, "destroy", G_CALLBACK(ReleaseInnerLabel), nullptr);
    }
}
