#pragma once

// The language combo box: pictures beside the names, and no background erase (no flicker).

#include <wx/bmpcbox.h>

class CustomCombo : public wxBitmapComboBox {
public:
    CustomCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

protected:
    // A read-only combo has no text field: the keys go to no input method, as a plain GTK combo's.
    int GTKIMFilterKeypress(GdkEventKey* event) const override;
};
