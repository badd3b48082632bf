/*
 * Tests the font widgets: OFont (a wxFont carrying a text colour and a background colour), the
 * size combo, the face combo and the format dialog that combines them. Most tests drive the
 * controls by building events and processing them synchronously; the dialog's OK path instead uses
 * the simulated keyboard and pointer, with a modal hook answering the message boxes. The helpers
 * create a parent frame, send wheel steps, intercept message boxes and type into fields, and
 * several tests save snapshots of what they show.
 */
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include "WidgetsTestSupport.h"
#include "pemblon/widgets/FontCombo.h"
#include "pemblon/widgets/FontDialog.h"
#include "pemblon/widgets/FontSizeCombo.h"
#include "pemblon/widgets/OFont.h"

using PBN::Widgets::FontCombo;
using PBN::Widgets::FontDialog;
using PBN::Widgets::FontSizeCombo;
using PBN::Widgets::OFont;
using WidgetsTest::pump;

namespace {

struct Frame {
    // Serves as the parent of the controls under test; the destructor destroys it and pumps events
    // so it is gone before the next test.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "fonts", wxPoint(30, 30), wxSize(400, 200));
    ~Frame() {
        frame->Destroy();
        pump(20);
    }
};

void wheel(wxWindow* target, int rotation) {
    // Builds a wheel event and processes it synchronously on the target's handler, bypassing the
    // system. With a delta of 120, a rotation of ±120 is one notch.
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

// Answers every message box with OK, keeping its text, as a user who reads it would.
class MessageBoxes : public wxModalDialogHook {
public:
    // The hook is active exactly for the object's lifetime, from Register in the constructor to
    // Unregister in the destructor.
    MessageBoxes() { Register(); }
    ~MessageBoxes() override { Unregister(); }
    std::vector<wxString> said;

protected:
    int Enter(wxDialog* dialog) override {
        // Returning wxID_OK makes the message box's ShowModal return it without showing anything;
        // wxID_NONE lets every other dialog show normally.
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            said.push_back(box->GetMessage());
            return wxID_OK;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// Replaces the field's text with `text`, typed on the keyboard.
bool typeInto(wxWindow* field, wxTextEntry* entry, const wxString& text) {
    // Focus can land on the combo's inner text control, so the check also accepts a child of the
    // field.
    field->SetFocus();
    const auto focused = [field] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus != nullptr && (focus == field || focus->GetParent() == field);
    };
    if (!WidgetsTest::pumpUntil(focused, 5000)) {
        return false;
    }
    // Selecting all makes the typed text replace the old value instead of adding to it.
    entry->SelectAll();
    wxUIActionSimulator().Text(text.utf8_str());
    // Waits for the exact text so that later steps see the field as fully typed.
    return WidgetsTest::pumpUntil([entry, text] { return entry->GetValue() == text; }, 5000);
}

} // namespace

TEST(OFontValues, DefaultsEqualityAndCopies) {
    OFont a, b;
    // Defaults: 10 points, normal weight and style, not underlined, black text on white.
    EXPECT_EQ(a.GetPointSize(), 10);
    EXPECT_EQ(a.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(a.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_FALSE(a.GetUnderlined());
    EXPECT_EQ(a.getColor(), wxColour(0, 0, 0, 255));
    EXPECT_EQ(a.getBgColor(), wxColour(255, 255, 255, 255));
    EXPECT_TRUE(a == b);
    b.setBgColor(*wxRED);
    EXPECT_TRUE(a != b);
    a = b;
    EXPECT_TRUE(a == b);
    // Self-assignment must keep the background colour.
    a = a;
    EXPECT_EQ(a.getBgColor(), *wxRED);
    const OFont fromFont(*wxITALIC_FONT, *wxBLUE);
    EXPECT_EQ(fromFont.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(fromFont.getColor(), *wxBLUE);
    // Building from a wxFont and a colour gives a white background.
    EXPECT_EQ(fromFont.getBgColor(), *wxWHITE);
}

TEST(FontSizeComboValues, ListedAndTypedSizes) {
    Frame f;
    FontSizeCombo combo(f.frame, 1001);
    // Sixteen sizes are listed, and the last one is 72.
    ASSERT_EQ(combo.GetCount(), 16u);
    EXPECT_EQ(combo.GetString(15), "72");
    combo.setSize(14);
    EXPECT_EQ(combo.GetStringSelection(), "14");
    EXPECT_EQ(combo.getSize(), 14);
    // A size not in the list is shown as text with no selection, yet getSize still reads it.
    combo.setSize(13);
    EXPECT_EQ(combo.GetValue(), "13");
    EXPECT_EQ(combo.GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(combo.getSize(), 13);
    // Text that is not a number gives -1, and so does a number too large to parse.
    combo.SetValue("big");
    EXPECT_EQ(combo.getSize(), -1);
    EXPECT_EQ(FontSizeCombo::parseSize("99999999999"), -1);
}

TEST(FontComboValues, FacesWheelAndUnknownNames) {
    Frame f;
    auto* combo = new FontCombo(f.frame, 1000);
    const wxArrayString faces = wxFontEnumerator::GetFacenames();
    ASSERT_GE(faces.size(), 2u) << "the tests need two font faces";
    // The combo lists exactly the faces the system enumerates, so indices match `faces`.
    ASSERT_EQ(combo->GetCount(), faces.size());
    ASSERT_TRUE(WidgetsTest::showAndWait(f.frame, combo));
    int selections = 0;
    // Counts the selection events that the wheel fires.
    combo->Bind(wxEVT_COMBOBOX, [&selections](wxCommandEvent& e) {
        ++selections;
        e.Skip();
    });

    // Wheeling down with nothing selected selects the first face and reports it.
    wheel(combo, -120); // down with nothing selected
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(combo->getFont(), faces[0]);
    wheel(combo, 120); // up on the first face: kept, still reported
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_EQ(selections, 2);
    // -60 is less than one notch (delta 120), so nothing changes and no event fires.
    wheel(combo, -60); // below the wheel delta
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_EQ(selections, 2);
    // The inner text control must handle the wheel too; here the selection moves from 0 to 1.
    wheel(combo->GetTextCtrl(), -120); // where GTK delivers it
    EXPECT_EQ(combo->GetSelection(), 1);

    combo->setFont(faces[0]);
    EXPECT_EQ(combo->GetSelection(), 0);
    // An unknown name is kept as typed with no selection, and getFont returns it.
    combo->setFont("NoSuchFace");
    EXPECT_EQ(combo->GetValue(), "NoSuchFace");
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(combo->getFont(), "NoSuchFace");

    WidgetsTest::snapshot("fontcombo");
}

TEST(FontDialogEditing, EditsACopyAndPreviewsIt) {
    OFont original;
    original.setBgColor(wxColour(1, 2, 3));
    FontDialog dialog(nullptr, original);
    EXPECT_EQ(dialog.GetTitle(), "Format");
    // The dialog starts from a copy equal to the caller's font.
    EXPECT_TRUE(dialog.getFont() == original);
    auto* face = dynamic_cast<FontCombo*>(dialog.FindWindow(FontDialog::ID_FONT));
    auto* size = dynamic_cast<FontSizeCombo*>(dialog.FindWindow(FontDialog::ID_SIZE));
    auto* bold = dynamic_cast<wxCheckBox*>(dialog.FindWindow(FontDialog::ID_BOLD));
    auto* italic = dynamic_cast<wxCheckBox*>(dialog.FindWindow(FontDialog::ID_ITALIC));
    auto* underline = dynamic_cast<wxCheckBox*>(dialog.FindWindow(FontDialog::ID_UNDERLINE));
    auto* picker = dynamic_cast<wxColourPickerCtrl*>(dialog.FindWindow(FontDialog::ID_COLOR));
    ASSERT_TRUE(face && size && bold && italic && underline && picker);
    EXPECT_EQ(size->GetStringSelection(), "10");
    EXPECT_FALSE(bold->GetValue());

    // SetValue fires no event, so the lambda sends the checkbox event itself, with the new value
    // in its int.
    auto click = [](wxCheckBox* box) {
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(box->GetValue());
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    };
    click(bold);
    click(italic);
    click(underline);
    // SetSelection fires no event either, so the combobox event is sent explicitly.
    size->SetSelection(size->FindString("14"));
    wxCommandEvent sized(wxEVT_COMBOBOX, FontDialog::ID_SIZE);
    size->GetEventHandler()->ProcessEvent(sized);
    wheel(face, -120); // the wheel's selection event carries no string
    picker->SetColour(*wxRED);
    // The picker event carries the colour that the dialog copies into its font.
    wxColourPickerEvent coloured(picker, FontDialog::ID_COLOR, *wxRED);
    picker->GetEventHandler()->ProcessEvent(coloured);

    const OFont edited = dialog.getFont();
    EXPECT_EQ(edited.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(edited.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_TRUE(edited.GetUnderlined());
    EXPECT_EQ(edited.GetPointSize(), 14);
    EXPECT_EQ(edited.GetFaceName(), face->GetString(0));
    EXPECT_FALSE(edited.GetFaceName().empty());
    EXPECT_EQ(edited.getColor(), *wxRED);
    // Only the text colour was edited; the background colour passes through.
    EXPECT_EQ(edited.getBgColor(), wxColour(1, 2, 3));
    EXPECT_EQ(original.GetWeight(), wxFONTWEIGHT_NORMAL); // the caller's font is untouched
    EXPECT_EQ(original.getColor(), *wxBLACK);
    // Unticking Bold goes back to normal weight.
    click(bold);
    EXPECT_EQ(dialog.getFont().GetWeight(), wxFONTWEIGHT_NORMAL);

    dialog.Show();
    WidgetsTest::pump(200);
    WidgetsTest::snapshot("fontdialog");
    dialog.Hide();
}

// OK takes what the fields show, typed on the keyboard, in the face's letter case as the system
// names it; a face the system lacks, or a size that is none, is refused with a message and the
// dialog stays with the field as typed. Typing previews a face or size once the field names one.
TEST(FontDialogEditing, OkReturnsTheTypedFaceAndSize) {
    const wxArrayString faces = wxFontEnumerator::GetFacenames();
    // Prefers DejaVu Serif. Otherwise it takes the first ASCII name that differs from the default
    // face, so the simulated keyboard can type it.
    wxString wanted = faces.Index("DejaVu Serif") != wxNOT_FOUND ? wxString("DejaVu Serif") : wxString();
    for (size_t i = 0; wanted.empty() && i < faces.size(); ++i) {
        if (faces[i].IsAscii() && faces[i] != OFont().GetFaceName()) {
            wanted = faces[i];
        }
    }
    ASSERT_FALSE(wanted.empty()) << "the test needs a font face other than the default";
    FontDialog dialog(nullptr, OFont());
    auto* face = dynamic_cast<FontCombo*>(dialog.FindWindow(FontDialog::ID_FONT));
    auto* size = dynamic_cast<FontSizeCombo*>(dialog.FindWindow(FontDialog::ID_SIZE));
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    ASSERT_TRUE(face && size && ok);
    ASSERT_TRUE(WidgetsTest::showAndWait(&dialog, ok));
    ASSERT_TRUE(WidgetsTest::pumpUntil([&dialog] { return dialog.IsActive(); }, 5000));
    // Installed only here, so boxes raised by OK are answered and recorded.
    MessageBoxes boxes;
    // Moves the real pointer to the centre of OK and clicks. It then waits until the dialog hides
    // or a box is added beyond `before`, so each press waits for its own outcome.
    const auto pressOk = [&] {
        const size_t before = boxes.said.size();
        WidgetsTest::pointerTo(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
        WidgetsTest::pointerButton(true);
        WidgetsTest::pointerButton(false);
        return WidgetsTest::pumpUntil([&] { return !dialog.IsShown() || boxes.said.size() > before; }, 5000);
    };

    ASSERT_TRUE(typeInto(face, face, "No Such Face"));
    ASSERT_TRUE(typeInto(size, size, "14"));
    // The preview already shows 14 points before OK is pressed.
    EXPECT_EQ(dialog.getFont().GetPointSize(), 14) << "the preview did not follow the typed size";
    ASSERT_TRUE(pressOk());
    ASSERT_EQ(boxes.said.size(), 1u) << "an unknown face was taken";
    EXPECT_NE(boxes.said[0].Find("No Such Face"), wxNOT_FOUND) << boxes.said[0];
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(face->GetValue(), "No Such Face");

    ASSERT_TRUE(typeInto(face, face, wanted.Lower()));
    EXPECT_EQ(dialog.getFont().GetFaceName(), wanted) << "the preview did not follow the typed face";
    // The face is now valid, so the second message can only come from the size 0.
    ASSERT_TRUE(typeInto(size, size, "0"));
    ASSERT_TRUE(pressOk());
    ASSERT_EQ(boxes.said.size(), 2u) << "a size of 0 was taken";
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(size->GetValue(), "0");

    // Face and size are both valid: no new message, and the dialog closes.
    ASSERT_TRUE(typeInto(size, size, "13"));
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(boxes.said.size(), 2u) << boxes.said.back();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.getFont().GetFaceName(), wanted);
    EXPECT_EQ(dialog.getFont().GetPointSize(), 13);
}

// A plain font opens the dialog with room for its preview in bold italic (at 14 points the lines
// are wider than the dialog's first size), so ticking Bold and Italic does not grow it. With both
// ticked the preview's lines show whole: none wraps, none is cut off, at every size whose lines
// fit the screen; larger sizes keep the dialog on the screen.
TEST(FontDialogEditing, PreviewShowsItsLinesWholeInTheWidestStyle) {
    OFont plain;
    plain.SetPointSize(14);
    FontDialog dialog(nullptr, plain);
    auto* size = dynamic_cast<FontSizeCombo*>(dialog.FindWindow(FontDialog::ID_SIZE));
    // Finds the preview by its exact label.
    auto* preview = dynamic_cast<wxStaticText*>(
        dialog.FindWindowByLabel("The quick brown fox jumps over the lazy dog.\nABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
                                 "abcdefghijklmnopqrstuvwxyz\n0123456789"));
    ASSERT_TRUE(size && preview);
    dialog.Show();
    pump(100);
    {
        // Measures the label in bold italic of the dialog's font; the preview must already be that
        // large before either box is ticked.
        wxFont boldItalic = dialog.getFont();
        boldItalic.SetWeight(wxFONTWEIGHT_BOLD);
        boldItalic.SetStyle(wxFONTSTYLE_ITALIC);
        wxCoord width = 0, height = 0;
        wxClientDC dc(preview);
        dc.SetFont(boldItalic);
        dc.GetMultiLineTextExtent(preview->GetLabel(), &width, &height);
        EXPECT_GE(preview->GetSize().GetWidth(), width);
        EXPECT_GE(preview->GetSize().GetHeight(), height);
    }
    const wxSize opened = dialog.GetSize();
    // Ticks Bold and Italic by sending the events, since SetValue alone sends none.
    for (int id : {FontDialog::ID_BOLD, FontDialog::ID_ITALIC}) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(id));
        box->SetValue(true);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetInt(1);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }
    pump(50);
    EXPECT_EQ(dialog.GetSize().GetWidth(), opened.GetWidth());
    EXPECT_EQ(dialog.GetSize().GetHeight(), opened.GetHeight());
    // The usable area of the first display bounds the dialog at every size.
    const wxRect screen = wxDisplay(0U).GetClientArea();
    // Steps through every listed size, sending the selection event, and re-measures in the font
    // the dialog now uses.
    for (unsigned int i = 0; i < size->GetCount(); ++i) {
        size->SetSelection(static_cast<int>(i));
        wxCommandEvent sized(wxEVT_COMBOBOX, FontDialog::ID_SIZE);
        size->GetEventHandler()->ProcessEvent(sized);
        pump(50);
        const wxFont font = dialog.getFont();
        ASSERT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
        ASSERT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);
        wxCoord width = 0, height = 0;
        wxClientDC dc(preview);
        dc.SetFont(font);
        dc.GetMultiLineTextExtent(preview->GetLabel(), &width, &height);
        EXPECT_TRUE(screen.Contains(dialog.GetScreenRect())) << size->GetString(i);
        if (size->GetString(i) == "72") {
            WidgetsTest::snapshot("fontdialog_bold_italic_72");
        }
        // When the text plus 100 pixels is wider than the screen, the wholeness checks are
        // skipped, but the on-screen check above still applies.
        if (width + 100 > screen.GetWidth()) {
            continue; // wider than the screen: no dialog can show it whole
        }
        const wxRect shown = preview->GetRect();
        EXPECT_GE(shown.GetWidth(), width) << size->GetString(i);
        EXPECT_GE(shown.GetHeight(), height) << size->GetString(i);
        // Inside its group box, which is inside the dialog: nothing of it is cut off.
        const wxSize room = preview->GetParent()->GetClientSize();
        EXPECT_LE(shown.GetRight(), room.GetWidth()) << size->GetString(i);
        EXPECT_LE(shown.GetBottom(), room.GetHeight()) << size->GetString(i);
        // The bottom-right corner of the group box must fall inside the dialog's client area.
        EXPECT_TRUE(
            wxRect(dialog.GetClientSize())
                .Contains(dialog.ScreenToClient(preview->GetParent()->GetScreenRect().GetBottomRight())))
            << size->GetString(i);
        if (size->GetString(i) == "10" || size->GetString(i) == "28") {
            WidgetsTest::snapshot(("fontdialog_bold_italic_" + size->GetString(i)).c_str());
        }
    }
    dialog.Hide();
}

// The face field shows the chosen face's name whole, whatever the size.
TEST(FontDialogEditing, FaceFieldShowsTheWholeName) {
    const wxArrayString faces = wxFontEnumerator::GetFacenames();
    ASSERT_FALSE(faces.empty());
    // Prefers DejaVu Sans, otherwise the first enumerated face.
    const wxString name = faces.Index("DejaVu Sans") != wxNOT_FOUND ? wxString("DejaVu Sans") : faces[0];
    for (int points : {8, 10, 14, 28}) {
        OFont font;
        font.SetFaceName(name);
        font.SetPointSize(points);
        FontDialog dialog(nullptr, font);
        auto* face = dynamic_cast<FontCombo*>(dialog.FindWindow(FontDialog::ID_FONT));
        ASSERT_TRUE(face && face->GetTextCtrl());
        dialog.Show();
        pump(100);
        wxTextCtrl* text = face->GetTextCtrl();
        ASSERT_FALSE(text->GetValue().empty());
        // Converts the name's pixel width into the control width needed, borders included; the
        // field must be at least that wide.
        const wxSize needed = text->GetSizeFromTextSize(text->GetTextExtent(text->GetValue()).x);
        EXPECT_GE(text->GetSize().x, needed.x)
            << text->GetValue() << " at " << points << " points, field " << text->GetSize().x;
        if (points == 14) {
            WidgetsTest::snapshot("fontdialog-face");
        }
        dialog.Hide();
    }
}

TEST(FontDialogEditing, TextsComeFromTheLibraryCatalogue) {
    // PBN_CATALOGUE_DIR comes from the build and is where the Pemblon catalogue is looked up.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(PBN_CATALOGUE_DIR);
    auto* french = new wxTranslations();
    french->SetLanguage(wxLANGUAGE_FRENCH);
    ASSERT_TRUE(french->AddCatalog("Pemblon"));
    // Set hands the translations object over to wxWidgets and makes it current.
    wxTranslations::Set(french);
    {
        FontDialog dialog(nullptr, OFont());
        EXPECT_EQ(dialog.GetTitle(), "Format"); // the title is not translated
        auto* bold = dynamic_cast<wxCheckBox*>(dialog.FindWindow(FontDialog::ID_BOLD));
        ASSERT_NE(bold, nullptr);
        EXPECT_EQ(bold->GetLabel(), "Gras");
        dialog.Show();
        WidgetsTest::pump(200);
        WidgetsTest::snapshot("fontdialog_fr");
        dialog.Hide();
    }
    // Setting nullptr removes and deletes the French translations so later tests see untranslated
    // texts.
    wxTranslations::Set(nullptr);
}
