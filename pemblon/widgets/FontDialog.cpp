/*
 * The dialog edits a working copy of an OFont held in _font, and every control writes into that
 * copy directly. Picking from a list, ticking a style box, choosing a colour, or typing a face or
 * size that is recognised each updates _font and calls preview. preview restyles the sample text
 * and, through fitPreview, resizes the sample and the dialog. Construction builds the controls,
 * then initCtrls copies the font into them and shows the first preview. On OK,
 * TransferDataFromWindow turns down field text that names no usable face or size before wx's own
 * transfer runs.
 */
#include "pemblon/widgets/FontDialog.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "pemblon/core/Defines.h"
#include "platform/common/AccessibleText.h"

namespace PBN {
namespace Widgets {

namespace {

// Looks the text up in the translation catalogue named by Defines::name(), so each label follows
// the user's language.
wxString tr(const char* text) {
    return wxGetTranslation(text, Defines::name().wxstr());
}

// The largest point size wx takes without an assertion.
constexpr int maximumSize = 1000;

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(FontDialog, wxDialog)
    EVT_COMBOBOX(FontDialog::ID_FONT, FontDialog::onFont)
    EVT_COMBOBOX(FontDialog::ID_SIZE, FontDialog::onSize)
    EVT_COLOURPICKER_CHANGED(FontDialog::ID_COLOR, FontDialog::onColor)
    EVT_CHECKBOX(FontDialog::ID_BOLD, FontDialog::onBold)
    EVT_CHECKBOX(FontDialog::ID_ITALIC, FontDialog::onItalic)
    EVT_CHECKBOX(FontDialog::ID_UNDERLINE, FontDialog::onUnderline)
wxEND_EVENT_TABLE()
    // clang-format on

    FontDialog::FontDialog(wxWindow* parent, const OFont& font)
    : wxDialog(parent, wxID_ANY, "Format", wxDefaultPosition, wxSize(320, 300),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      _font(font) {
    // The controls must exist before initCtrls fills them from the font.
    createCtrls();
    initCtrls();
}

FontDialog::~FontDialog() = default;

void FontDialog::createCtrls() {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* format = new wxStaticBoxSizer(wxVERTICAL, this, tr("Format"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Two rows by two columns hold the font label and box, then the size label and box; the colour
    // label and picker sit to the right of this grid in the same row.
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    _fontLabel = new wxStaticText(format->GetStaticBox(), wxID_ANY, tr("Font"));
    grid->Add(_fontLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    _fontCombo = new FontCombo(format->GetStaticBox(), ID_FONT);
    grid->Add(_fontCombo, 0, wxALL, 5);
    _sizeLabel = new wxStaticText(format->GetStaticBox(), wxID_ANY, tr("Size"));
    grid->Add(_sizeLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    _sizeCombo = new FontSizeCombo(format->GetStaticBox(), ID_SIZE);
    grid->Add(_sizeCombo, 0, wxALL, 5);
    row->Add(grid, 1, wxEXPAND, 5);
    _colorLabel = new wxStaticText(format->GetStaticBox(), wxID_ANY, tr("Color"));
    row->Add(_colorLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    _colorPicker = new wxColourPickerCtrl(format->GetStaticBox(), ID_COLOR);
    row->Add(_colorPicker, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    format->Add(row, 0, wxALIGN_CENTER_HORIZONTAL, 5);

    auto* styles = new wxBoxSizer(wxHORIZONTAL);
    _bold = new wxCheckBox(format->GetStaticBox(), ID_BOLD, tr("Bold"));
    styles->Add(_bold, 0, wxALL, 5);
    _italic = new wxCheckBox(format->GetStaticBox(), ID_ITALIC, tr("Italic"));
    styles->Add(_italic, 0, wxALL, 5);
    _underline = new wxCheckBox(format->GetStaticBox(), ID_UNDERLINE, tr("Underline"));
    styles->Add(_underline, 0, wxALL, 5);
    format->Add(styles, 0, wxALIGN_CENTER_HORIZONTAL, 5);
    main->Add(format, 0, wxEXPAND | wxALL, 5);

    auto* previewBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Preview"));
    _preview =
        new wxStaticText(previewBox->GetStaticBox(), wxID_ANY,
                         tr("The quick brown fox jumps over the lazy dog.\nABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
                            "abcdefghijklmnopqrstuvwxyz\n0123456789"),
                         wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE | wxST_ELLIPSIZE_END);
    // Wrap(-1) turns automatic wrapping off, so only the text's own line breaks split it;
    // fitPreview measures those lines one by one.
    _preview->Wrap(-1);
    previewBox->Add(_preview, 1, wxEXPAND | wxALL, 5);
    main->Add(previewBox, 1, wxEXPAND | wxALL, 5);

    // The standard OK button runs TransferDataFromWindow before closing, which is where bad typed
    // values are caught.
    main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(main);
    Layout();

    // Nothing ties a label to the field beside it: a reader would say the fields without a name.
    SetAccessibleLabel(_fontLabel, _fontCombo->GetTextCtrl());
    SetAccessibleLabel(_sizeLabel, _sizeCombo);
    SetAccessibleLabel(_colorLabel, _colorPicker->GetPickerCtrl());
    // Bound once the preview is there: making the fields sends text events already.
    Bind(wxEVT_TEXT, &FontDialog::onFaceTyped, this, ID_FONT);
    Bind(wxEVT_TEXT, &FontDialog::onSizeTyped, this, ID_SIZE);
}

void FontDialog::initCtrls() {
    // This is an exact, case-sensitive match; a face the list lacks leaves the box unselected
    // while _font keeps that face.
    const int face = _fontCombo->FindString(_font.GetFaceName(), true);
    if (face != wxNOT_FOUND) {
        _fontCombo->SetSelection(face);
    }
    // Sizes are matched as text, so 12 selects the item "12"; a size the list lacks, such as 13,
    // leaves no selection.
    const int size = _sizeCombo->FindString(wxString::Format("%d", _font.GetPointSize()), true);
    if (size != wxNOT_FOUND) {
        _sizeCombo->SetSelection(size);
    }
    _colorPicker->SetColour(_font.getColor());
    _bold->SetValue(_font.GetWeight() == wxFONTWEIGHT_BOLD);
    _italic->SetValue(_font.GetStyle() == wxFONTSTYLE_ITALIC);
    _underline->SetValue(_font.GetUnderlined());
    // Runs last because it needs every control, the sample label included.
    preview();
}

void FontDialog::preview() {
    _preview->SetFont(_font);
    // wxFont carries no colour, so the colour is set on the label itself.
    _preview->SetForegroundColour(_font.getColor());
    fitPreview();
    Layout();
}

void FontDialog::fitPreview() {
    // Room for the text in the widest style of the chosen face and size, so that ticking Bold or
    // Italic neither wraps a line nor pushes the last one out of sight.
    wxFont widest(_font);
    widest.SetWeight(wxFONTWEIGHT_BOLD);
    widest.SetStyle(wxFONTSTYLE_ITALIC);
    widest.SetUnderlined(true);
    int width = 0;
    int height = 0;
    // The '\0' escape character turns escaping off, so backslashes in the text stay literal.
    for (const wxString& line : wxSplit(_preview->GetLabel(), '\n', '\0')) {
        int w = 0;
        int h = 0;
        // An empty line is measured as a space so that it still adds one line's height.
        _preview->GetTextExtent(line.empty() ? wxString(" ") : line, &w, &h, nullptr, nullptr, &widest);
        width = std::max(width, w);
        height += h;
    }
    // Italic letters lean out past the measured width.
    int slack = 0;
    _preview->GetTextExtent("M", &slack, nullptr, nullptr, nullptr, &widest);
    _preview->SetMinSize(wxSize(width + slack, height + slack / 2));
    // The dialog grows to show it, never beyond the screen, and never shrinks under the user.
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect area =
        wxDisplay(display == wxNOT_FOUND ? 0U : static_cast<unsigned>(display)).GetClientArea();
    wxSize size = GetSize();
    // Each side grows to at least the fitting size and is then capped at the screen: current
    // 320x300, fitting 400x280, area 1920x1040 gives 400x300.
    size.IncTo(GetSizer()->ComputeFittingWindowSize(this));
    size.DecTo(area.GetSize());
    // With the size unchanged, the dialog is neither resized nor moved.
    if (size == GetSize()) {
        return;
    }
    SetSize(size);
    if (IsShown()) {
        // Grown past the screen's edge: moved back onto it.
        wxPoint pos = GetPosition();
        // GetRight is inclusive, hence the +1: area x 0..1919, width 400, pos.x 1700 gives
        // min(1700, 1520), then max(0, 1520) = 1520. Because the size was capped to the area, the
        // max never loses to the min.
        pos.x = std::max(area.GetLeft(), std::min(pos.x, area.GetRight() + 1 - size.GetWidth()));
        pos.y = std::max(area.GetTop(), std::min(pos.y, area.GetBottom() + 1 - size.GetHeight()));
        Move(pos);
    }
}

void FontDialog::onFont(wxCommandEvent&) {
    // The chosen item, not the highlighted text nor the event's string (the wheel sends none).
    const int selection = _fontCombo->GetSelection();
    if (selection != wxNOT_FOUND) {
        _font.SetFaceName(_fontCombo->GetString(selection));
    }
    preview();
}

void FontDialog::onSize(wxCommandEvent&) {
    long size = 0;
    // Only a size from 1 to maximumSize reaches the font; anything else leaves the font's size as
    // it was, yet the preview still refreshes.
    _sizeCombo->GetStringSelection().ToLong(&size, 10);
    if (size > 0 && size <= maximumSize) { // wx refuses other sizes with an assertion
        _font.SetPointSize(static_cast<int>(size));
    }
    preview();
}

wxString FontDialog::typedFace() const {
    // Searches case-insensitively for the trimmed text and returns the list's own spelling, so
    // padded or differently cased typing yields the listed name.
    const int index = _fontCombo->FindString(_fontCombo->GetValue().Strip(wxString::both), false);
    return index != wxNOT_FOUND ? _fontCombo->GetString(index) : wxString();
}

int FontDialog::typedSize() const {
    const int size = FontSizeCombo::parseSize(_sizeCombo->GetValue().Strip(wxString::both));
    // Whatever parseSize yields, only 1 to maximumSize counts; everything else becomes 0, the "no
    // size" value that callers test.
    return size > 0 && size <= maximumSize ? size : 0;
}

void FontDialog::onFaceTyped(wxCommandEvent& event) {
    const wxString face = typedFace();
    // Unrecognised text leaves the font alone, and the same face skips a repeat preview.
    if (!face.empty() && face != _font.GetFaceName()) {
        _font.SetFaceName(face);
        preview();
    }
    // Skip lets other handlers and the combo's default processing still see the text event.
    event.Skip();
}

void FontDialog::onSizeTyped(wxCommandEvent& event) {
    const int size = typedSize();
    if (size > 0 && size != _font.GetPointSize()) {
        _font.SetPointSize(size);
        preview();
    }
    event.Skip();
}

void FontDialog::refuse(wxWindow* field, const wxString& message) {
    // A modal message box parented to this dialog, titled like it.
    wxMessageBox(message, GetTitle(), wxOK | wxICON_EXCLAMATION, this);
    field->SetFocus();
}

bool FontDialog::TransferDataFromWindow() {
    // Typing has put into the font what the fields name. An empty field (a face or size the lists
    // lack when the dialog opened) leaves the font's own.
    const wxString face = _fontCombo->GetValue().Strip(wxString::both);
    // Refused only when the text is non-blank, matches no listed face and differs from the font's
    // current face; the face the font already had passes even when it is not listed.
    if (!face.empty() && typedFace().empty() && face != _font.GetFaceName()) {
        refuse(_fontCombo, wxString::Format(tr("The font \"%s\" is not installed."), face));
        return false;
    }
    // Blank size text passes and keeps the font's size; any other text outside 1 to maximumSize is
    // refused.
    if (!_sizeCombo->GetValue().Strip(wxString::both).empty() && typedSize() == 0) {
        refuse(_sizeCombo,
               wxString::Format(tr("The size must be a whole number from 1 to %d."), maximumSize));
        return false;
    }
    // Only after both checks pass does the base class transfer data through any validators.
    return wxDialog::TransferDataFromWindow();
}

void FontDialog::onColor(wxColourPickerEvent&) {
    _font.setColor(_colorPicker->GetColour());
    preview();
}

void FontDialog::onBold(wxCommandEvent&) {
    // Unticking sets normal weight, not whatever weight the font had on opening.
    _font.SetWeight(_bold->GetValue() ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    preview();
}

void FontDialog::onItalic(wxCommandEvent&) {
    _font.SetStyle(_italic->GetValue() ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    preview();
}

void FontDialog::onUnderline(wxCommandEvent&) {
    _font.SetUnderlined(_underline->GetValue());
    preview();
}

} // namespace Widgets
} // namespace PBN
