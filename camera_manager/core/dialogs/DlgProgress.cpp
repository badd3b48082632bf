/*
 * Shows a modal bar that follows the time elapsed since a worker started, measured against an
 * expected duration, and ends itself once the worker's shared flag reads 1. The constructor lays
 * out the bar and binds the handlers. The init event starts a 200 ms timer, and each tick works
 * out the percentage through ProgressRules, moves the bar and checks the flag. Escape, Enter and a
 * close that can be vetoed are ignored until the flag is set.
 */
#include "camera_manager/core/dialogs/DlgProgress.h"

#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/dialogs/DlgProgress2.h"
#include "camera_manager/core/rules/ProgressRules.h"
#include "camera_manager/res/StringIds.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <chrono>

// A steady clock, so that changing the system time can neither jump the bar nor stall it.
int64_t ProgressClockSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

wxGauge* BuildProgressTemplate(wxDialog* dialog) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The range of 100 lets a percentage be shown as the bar value without scaling.
    auto* bar = new wxGauge(dialog, 1329, 100, wxDefaultPosition, wxSize(300, 18));
    sizer->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    auto* labels = new wxBoxSizer(wxHORIZONTAL);
    labels->Add(new wxStaticText(dialog, wxID_ANY, wxT("0%")));
    labels->AddStretchSpacer();
    labels->Add(new wxStaticText(dialog, wxID_ANY, wxT("100%")));
    sizer->Add(labels, 0, wxEXPAND | wxALL, 12);
    auto* ok = new wxButton(dialog, wxID_OK, wxT("OK"));
    ok->Hide();
    dialog->SetSizerAndFit(sizer);
    return bar;
}

DlgProgress::DlgProgress(wxWindow* owner, const std::atomic<uint8_t>& done, double expected, int64_t started)
    : wxDialog(owner, wxID_ANY, ResourceText(ids::Progress), wxDefaultPosition, wxDefaultSize, wxCAPTION),
      startTime(started), expectedSeconds(expected), firmwareDone(done), timer(this) {
    bar = BuildProgressTemplate(this);
    bar->SetRange(100);
    CentreOnParent();
    Bind(wxEVT_INIT_DIALOG, &DlgProgress::OnInit, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    Bind(wxEVT_CHAR_HOOK, &DlgProgress::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &DlgProgress::OnClose, this);
}

void DlgProgress::OnInit(wxInitDialogEvent& event) {
    percent = 0;
    timer.Start(200);
    event.Skip();
}

void DlgProgress::Tick() {
    now = ProgressClockSeconds();
    // The time is counted from the worker's start and not from this dialog's, so a dialog shown
    // again carries on from where the time has got to.
    percent = ProgressRules::ElapsedPercent(startTime, now, expectedSeconds);
    bar->SetValue(ProgressRules::BarPosition(percent));
    // This check comes after the time-based position, so a finished worker always leaves the bar
    // full, even if the estimate ran short.
    if (firmwareDone.load() == 1) {
        bar->SetValue(100);
        timer.Stop();
        if (IsModal())
            EndModal(wxID_OK);
    }
}

int DlgProgress::GetPosition() const {
    return bar->GetValue();
}

void DlgProgress::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
        return; // the worker decides when this ends
    event.Skip();
}

void DlgProgress::OnClose(wxCloseEvent& event) {
    // A close that cannot be vetoed still goes through.
    if (event.CanVeto() && firmwareDone.load() != 1) {
        event.Veto();
        return;
    }
    event.Skip();
}
