#pragma once

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include "pemblon/core/Export.h"
#include "pemblon/widgets/FontCombo.h"
#include "pemblon/widgets/FontSizeCombo.h"
#include "pemblon/widgets/OFont.h"

namespace PBN {
namespace Widgets {

// The "Format" dialog: edits a copy of an OFont (face, size, colour, bold, italic, underline)
// with a live preview. The background colour travels through unchanged.
class PBN_API FontDialog : public wxDialog {
public:
    enum {
        ID_FONT = 1000,
        ID_SIZE = 1001,
        ID_COLOR = 1002,
        ID_BOLD = 1003,
        ID_ITALIC = 1004,
        ID_UNDERLINE = 1005
    };

    FontDialog(wxWindow* parent, const OFont& font);
    ~FontDialog() override;

    OFont getFont() const { return _font; }

    // OK keeps the dialog open while the face field names a face the system lacks or the size
    // field no point size, says so and puts the focus in the field, kept as typed.
    bool TransferDataFromWindow() override;

protected:
    void createCtrls();
    void initCtrls();
    void preview();
    // Sizes the preview for its text in the boldest, slanted style of the current face and size.
    void fitPreview();

    void onFont(wxCommandEvent& event);
    void onSize(wxCommandEvent& event);
    void onColor(wxColourPickerEvent& event);
    void onBold(wxCommandEvent& event);
    void onItalic(wxCommandEvent& event);
    void onUnderline(wxCommandEvent& event);
    // Typing in a field takes what it shows into the font, and previews it, once that is a face
    // or a size: OK then returns what the fields show.
    void onFaceTyped(wxCommandEvent& event);
    void onSizeTyped(wxCommandEvent& event);

private:
    // The listed face the face field names (letter case aside); empty when none.
    wxString typedFace() const;
    // The point size the size field shows; 0 when it shows no size a font can take.
    int typedSize() const;
    // Tells why the field's text is refused and puts the focus in it.
    void refuse(wxWindow* field, const wxString& message);

    OFont _font;
    wxStaticText* _fontLabel;
    FontCombo* _fontCombo;
    wxStaticText* _sizeLabel;
    FontSizeCombo* _sizeCombo;
    wxStaticText* _colorLabel;
    wxColourPickerCtrl* _colorPicker;
    wxCheckBox* _bold;
    wxCheckBox* _italic;
    wxCheckBox* _underline;
    wxStaticText* _preview;

    wxDECLARE_EVENT_TABLE();
};

} // namespace Widgets
} // namespace PBN
