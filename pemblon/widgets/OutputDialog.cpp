/*
 * Output and error text are gathered by add into _pending as runs of one colour. showPending
 * appends each run to the read-only rich text box in its colour and empties the list. The
 * constructor queues the initial output before the controls exist, and initCtrls shows it once the
 * text box is made. Later output and error calls only queue one CallAfter through schedulePending,
 * guarded by _showQueued, so every line added before the next event-loop turn lands in a single
 * pass.
 */
#include "pemblon/widgets/OutputDialog.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "pemblon/core/Defines.h"

namespace PBN {
namespace Widgets {

namespace {

wxString tr(const char* text) {
    return wxGetTranslation(text, Defines::name().wxstr());
}

} // namespace

OutputDialog::OutputDialog()
    : OutputDialog(Strings::ostring(""), Strings::ostring(""), tr("Output"), nullptr) {}

OutputDialog::OutputDialog(const Strings::ostring& output, const Strings::ostring& message,
                           const Strings::ostring& title, wxWindow* parent)
    : wxDialog(parentOrTopWindow(parent), wxID_ANY, title.wxstr(), wxDefaultPosition, wxSize(525, 347),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      _message(message), _outputColour(0, 0, 0, 255), _errorColour(0, 0, 0, 255), _label(nullptr),
      _text(nullptr), _close(nullptr) {
    // The text box does not exist yet, so the initial output is only queued here.
    add(output, false);
    createCtrls();
    initCtrls();
}

OutputDialog::~OutputDialog() = default;

wxWindow* OutputDialog::parentOrTopWindow(wxWindow* parent) {
    // Given at creation, the parent also holds for a modeless Show().
    if (parent != nullptr || wxTheApp == nullptr) {
        return parent;
    }
    return wxTheApp->GetTopWindow();
}

void OutputDialog::createCtrls() {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* main = new wxBoxSizer(wxVERTICAL);
    _label = new wxStaticText(this, 1, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    _label->Wrap(-1);
    main->Add(_label, 0, wxEXPAND | wxALL, 5);
    _text = new wxTextCtrl(this, 2, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_READONLY | wxTE_MULTILINE | wxTE_RICH | wxTE_NOHIDESEL | wxTE_RICH2 |
                               wxTE_DONTWRAP);
    _text->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    main->Add(_text, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(0, 0, 1, wxEXPAND, 5);
    _close = new wxButton(this, wxID_OK, tr("Close"));
    _close->SetDefault();
    buttons->Add(_close, 0, wxALL, 5);
    main->Add(buttons, 0, wxEXPAND, 5);
    SetSizer(main);
    Layout();
}

void OutputDialog::initCtrls() {
    _label->SetLabel(_message.wxstr());
    // This default style fixes the 8-point teletype font; showPending then changes only the colour
    // on a copy of it, so the font carries over to every run.
    _text->SetDefaultStyle(
        wxTextAttr(_outputColour, wxNullColour,
                   wxFont(8, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                          wxEmptyString, wxFONTENCODING_DEFAULT)));
    showPending();
}

void OutputDialog::add(const Strings::ostring& text, bool error) {
    // Each append costs the text box a style change and a layout, so a run of lines of one
    // colour goes in as one text.
    if (_pending.empty() || _pending.back().error != error) {
        // A new run starts on a colour change: output "a", output "b", error "c", output "d" gives
        // three runs, "ab", "c" and "d".
        _pending.push_back({wxString(), error});
    }
    _pending.back().text += text.wxstr();
}

void OutputDialog::showPending() {
    std::vector<Run> runs;
    // Taking the runs out first leaves _pending empty for lines added later.
    runs.swap(_pending);
    for (const Run& run : runs) {
        wxTextAttr style = _text->GetDefaultStyle();
        style.SetTextColour(run.error ? _errorColour : _outputColour);
        _text->SetDefaultStyle(style);
        _text->AppendText(run.text);
    }
}

void OutputDialog::schedulePending() {
    // A pass already queued will also show this line, because it reads _pending only when it runs.
    if (_showQueued)
        return;
    _showQueued = true;
    CallAfter([this] {
        // Cleared before showing, so a line added from here on queues a fresh pass.
        _showQueued = false;
        showPending();
    });
}

void OutputDialog::output(const Strings::ostring& text) {
    add(text, false);
    schedulePending();
}

void OutputDialog::error(const Strings::ostring& text) {
    add(text, true);
    schedulePending();
}

} // namespace Widgets
} // namespace PBN
