#include "camera_manager/core/controls/CustomCombo.h"

CustomCombo::CustomCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxBitmapComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_READONLY) {
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

int CustomCombo::GTKIMFilterKeypress(GdkEventKey* event) const {
    // wx's combo hands every key to its text field's input method, which a read-only combo does
    // not have: GTK then printed two criticals at each key that left the combo (Tab among them).
    return wxWindow::GTKIMFilterKeypress(event);
}
