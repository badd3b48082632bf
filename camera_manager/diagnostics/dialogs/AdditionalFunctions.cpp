/*
 * Builds and runs the modal "additional functions" dialog with three groups: a virtual COM port
 * panel, two CPU idle-state tick boxes and three parameter-set radio buttons. DoModal creates the
 * dialog on the stack and sets dialog_ and ui_ before OnInitDialog, which builds the controls and
 * binds their handlers. When a camera entry is usable, a ComPortPanel works on the copied camera_
 * data and reports through Ui; ShowComPort copies the panel's control state into the widgets after
 * each action. The idle and parameter-set boxes read and write config_. OnSendReceive opens the
 * camera around the serial terminal.
 */
#include "camera_manager/diagnostics/dialogs/AdditionalFunctions.h"

#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/records/CameraEntry.h"
#include "camera_manager/core/records/CameraInterfaceLibrary.h"
#include "camera_manager/diagnostics/dialogs/DlgSerial.h"
#include "camera_manager/res/StringIds.h"
#include "platform/common/AccessibleText.h"
#include "platform/common/DesktopClose.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

// The COM port buttons are 300 pixels wide, or as wide as their text (which names the port and
// changes with it) needs.
wxWindow* fitButton(wxWindow* button) {
    // The old minimum is cleared and the best size recomputed first, so the width follows the
    // current label and not the minimum set for the previous one.
    button->SetMinSize(wxDefaultSize);
    button->InvalidateBestSize();
    button->SetMinSize(wxSize(std::max(300, button->GetBestSize().x), -1));
    return button;
}

} // namespace

// A static std::function, so it can be reassigned; the default does nothing for a null entry.
std::function<void(wxWindow*, CameraEntry*)> AdditionalFunctions::runSerialTerminal = [](wxWindow* parent,
                                                                                         CameraEntry* entry) {
    if (entry)
        ShowSerialTerminal(parent, *entry);
};

// Routes the panel's messages to a message box owned by the dialog: the error icon for
// Icon::Error, the information icon otherwise.
class AdditionalFunctions::Ui : public ComPortUi {
public:
    explicit Ui(wxWindow* owner) : owner_(owner) {}
    void ShowMessage(const std::u16string& text, Icon icon) override {
        wxMessageBox(ToWx(text), ResourceText(ids::AppTitle),
                     wxOK | (icon == Icon::Error ? wxICON_ERROR : wxICON_INFORMATION), owner_);
    }

private:
    wxWindow* owner_;
};

AdditionalFunctions::AdditionalFunctions(wxWindow* parent, CameraEntry* entry, BOOL wow64)
    : parent_(parent), entry_(entry), wow64_(wow64) {}

AdditionalFunctions::~AdditionalFunctions() = default;

// The dialog lives only for this call; panel_ is reset and dialog_ cleared once the modal loop
// returns, so nothing keeps pointing into the destroyed dialog.
int AdditionalFunctions::DoModal() {
    wxDialog dialog(parent_, IDD, ResourceText(ids::CaptionAdditionalFunctions));
    dialog_ = &dialog;
    ui_ = std::make_unique<Ui>(&dialog);
    // OnInitDialog dereferences dialog_ and hands *ui_ to the panel, so both must be set before it
    // runs.
    OnInitDialog();
    int result = dialog.ShowModal();
    panel_.reset();
    dialog_ = nullptr;
    return result;
}

void AdditionalFunctions::OnInitDialog() {
    wxDialog& d = *dialog_;
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* com = new wxStaticBoxSizer(wxVERTICAL, &d, ResourceText(ids::CaptionVirtualComPort));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The ids given here are looked up again with FindWindow in ShowComPort and in the disabling
    // loop below; they must stay in step.
    auto* comLabel = new wxStaticText(com->GetStaticBox(), 1262, ResourceText(ids::CaptionComPort));
    row->Add(comLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* combo = new wxChoice(com->GetStaticBox(), 1032, wxDefaultPosition, wxSize(200, -1));
    SetAccessibleLabel(comLabel, combo);
    row->Add(combo, 0, wxRIGHT, 6);
    com->Add(row, 0, wxALL, 4);
    // Two columns with 4-pixel gaps: the four buttons form two rows.
    auto* buttons = new wxGridSizer(2, 4, 4);
    for (auto [id, label] : {std::pair{1175, ids::CaptionInstall}, std::pair{1271, ids::CaptionSave},
                             std::pair{1272, ids::CaptionDelete}, std::pair{1270, ids::CaptionSendReceive}})
        buttons->Add(fitButton(new wxButton(com->GetStaticBox(), id, ResourceText(label))), 0, wxEXPAND);
    com->Add(buttons, 0, wxALL | wxEXPAND, 4);
    // ShowComPort later wraps this text at 600 pixels and refits the dialog.
    auto* status = new wxStaticText(com->GetStaticBox(), 1265, "", wxDefaultPosition, wxSize(604, 54));
    status->SetFont(wxFont(wxFontInfo(10).FaceName("Tahoma")));
    com->Add(status, 0, wxALL | wxEXPAND, 4);
    auto* deleteAll = new wxButton(com->GetStaticBox(), 1104, ResourceText(ids::CaptionDeleteAllComPorts));
    com->Add(deleteAll, 0, wxALL, 4);
    sizer->Add(com, 0, wxALL | wxEXPAND, 6);

    auto* idle = new wxStaticBoxSizer(wxHORIZONTAL, &d, ResourceText(ids::CaptionCpuIdleStates));
    auto* mains = new wxCheckBox(idle->GetStaticBox(), 1356, ResourceText(ids::CaptionDisableMains));
    auto* battery = new wxCheckBox(idle->GetStaticBox(), 1252, ResourceText(ids::CaptionDisableBattery));
    idle->Add(mains, 0, wxALL, 4);
    idle->Add(battery, 0, wxALL, 4);
    sizer->Add(idle, 0, wxALL | wxEXPAND, 6);

    auto* sets = new wxStaticBoxSizer(wxHORIZONTAL, &d, ResourceText(ids::CaptionParameterSetOnOpen));
    wxRadioButton* radios[3] = {
        new wxRadioButton(sets->GetStaticBox(), 1359, ResourceText(ids::CaptionDefault), wxDefaultPosition,
                          wxDefaultSize, wxRB_GROUP),
        new wxRadioButton(sets->GetStaticBox(), 1360, ResourceText(ids::CaptionParameterSet1)),
        new wxRadioButton(sets->GetStaticBox(), 1361, ResourceText(ids::CaptionParameterSet2))};
    for (wxRadioButton* radio : radios)
        sets->Add(radio, 0, wxALL, 4);
    sizer->Add(sets, 0, wxALL | wxEXPAND, 6);
    auto* close = new wxButton(&d, wxID_OK, ResourceText(ids::CaptionClose));
    sizer->Add(close, 0, wxALL | wxALIGN_RIGHT, 6);

    // COM port panel
    const bool hasCamera = entry_ != nullptr;
    // With no entry, the id and type are passed as 0, so entry_ is not dereferenced.
    const ComPanelGate gate = DecideComPanel(hasCamera, hasCamera ? entry_->GetDeviceId() : 0,
                                             hasCamera ? entry_->GetDeviceType() : 0, wow64_ != FALSE);
    if (gate == ComPanelGate::Available) {
        // The panel is given camera_, and each action's outcome is read back from camera_.offset.
        camera_.offset = entry_->GetDeviceComportOffset();
        camera_.mac = entry_->GetDeviceMacAddress();
        camera_.starterFirmware = entry_->GetDeviceStarterFirmwareVersion();
        panel_ = std::make_unique<ComPortPanel>(camera_, *ui_);
        panel_->FillComPortCombo();
        panel_->UpdateComPortState();
        ShowComPort();
        // Turns a panel member function into a button handler: run the action, copy the offset to
        // the entry, then refresh every COM port control.
        auto act = [this](void (ComPortPanel::*action)()) {
            return [this, action](wxCommandEvent&) {
                (panel_.get()->*action)();
                // The entry follows the camera at once: Send / Receive opens the port it names.
                entry_->SetDeviceComportOffset(camera_.offset);
                ShowComPort();
            };
        };
        d.Bind(wxEVT_BUTTON, act(&ComPortPanel::OnInstallComPort), 1175);
        d.Bind(wxEVT_BUTTON, act(&ComPortPanel::OnSaveComPort), 1271);
        d.Bind(wxEVT_BUTTON, act(&ComPortPanel::OnDeleteComPort), 1272);
        d.Bind(wxEVT_BUTTON, act(&ComPortPanel::OnDeleteAllVirtualComPorts), 1104);
        // Send / Receive bypasses act: it neither writes the offset back nor refreshes the
        // controls.
        d.Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnSendReceive(); }, 1270);
        combo->Bind(wxEVT_CHOICE, [this, combo](wxCommandEvent&) {
            panel_->OnComPortSelChange(combo->GetSelection());
            ShowComPort();
        });
    } else {
        // Every control of the COM port group except the status text and the hidden delete-all
        // button is disabled.
        for (int id : {1262, 1032, 1175, 1271, 1272, 1270})
            d.FindWindow(id)->Disable();
        // Only these two gates get a text; any other gate leaves the status empty, though still
        // coloured red.
        if (gate == ComPanelGate::Wow64)
            status->SetLabel(ResourceText(ids::ComPortWow64));
        else if (gate == ComPanelGate::UnsupportedCamera)
            status->SetLabel(ResourceText(ids::ComPortUnsupportedCamera));
        status->SetForegroundColour(wxColour(230, 0, 0));
    }
    // Hidden on every opening; only the key sequence in the hook below shows it.
    deleteAll->Hide();
    keys_.Clear();
    // Reset on each opening, so the reboot hint shows at most once per opening.
    rebootHintPending_ = true;
    // Every key is recorded; the button appears only when the sequence matches, an entry allows it
    // and a panel exists (so only on the available path). Skip lets the key still reach the
    // focused control.
    d.Bind(wxEVT_CHAR_HOOK, [this, deleteAll, &d](wxKeyEvent& event) {
        keys_.Add(static_cast<uint32_t>(event.GetKeyCode()));
        if (keys_.Matches() && entry_ &&
            HiddenButtonAllowed(true, entry_->GetDeviceId(), entry_->GetDeviceType()) && panel_) {
            deleteAll->Show();
            d.GetSizer()->Fit(&d);
        }
        event.Skip();
    });

    // Idle states
    const IdleStateView view = ReadIdleStateSettings(config_);
    // Kept as the reference state: a failed write puts the box back to its bit in idleFlags_.
    idleFlags_ = view.flags;
    mains->Enable(view.mainsEnabled);
    battery->Enable(view.batteryEnabled);
    mains->SetValue(view.mainsTicked);
    battery->SetValue(view.batteryTicked);
    auto idleClick = [this](wxCheckBox* box, uint32_t bit) {
        return [this, box, bit](wxCommandEvent&) {
            if (!WriteIdleState(config_, idleFlags_, bit, box->GetValue())) {
                box->SetValue((idleFlags_ & bit) != 0);
                return;
            }
            // The hint follows the first successful change only.
            if (rebootHintPending_) {
                rebootHintPending_ = false;
                wxMessageBox(ResourceText(ids::IdleStateRebootHint), ResourceText(ids::AppTitle), wxOK,
                             dialog_);
            }
        };
    };
    mains->Bind(wxEVT_CHECKBOX, idleClick(mains, idleMainsBit));
    battery->Bind(wxEVT_CHECKBOX, idleClick(battery, idleBatteryBit));

    // Parameter set
    auto showSet = [radios](const ParameterSetView& set) {
        for (int i = 0; i < 3; ++i) {
            radios[i]->SetValue(set.selected == i);
            radios[i]->Enable(set.enabled);
        }
    };
    showSet(ReadParameterSetSetting(config_));
    // After a click the radios show what WriteParameterSet returns, not just the button clicked.
    for (int i = 0; i < 3; ++i)
        radios[i]->Bind(wxEVT_RADIOBUTTON,
                        [this, i, showSet](wxCommandEvent&) { showSet(WriteParameterSet(config_, i)); });

    d.SetSizerAndFit(sizer);
    TieOwnLabels(&d);
    d.CentreOnParent();
    // The first control would be a tick box, which Return would tick (a change that needs a
    // reboot): the dialog opens with the focus on Close, where Return only closes it.
    close->SetDefault();
    // Focus and default are set after the sizer fit, once every control exists.
    close->SetFocus();
}

// Needs panel_; it is called only on the available path.
void AdditionalFunctions::ShowComPort() {
    const ComPortControls& c = panel_->controls();
    auto* combo = static_cast<wxChoice*>(dialog_->FindWindow(1032));
    // The items are rebuilt only when their count changes; otherwise they are renamed in place.
    if (combo->GetCount() != c.comboItems.size()) {
        combo->Clear();
        for (const std::u16string& item : c.comboItems)
            combo->Append(ToWx(item));
    } else {
        for (size_t i = 0; i < c.comboItems.size(); ++i)
            combo->SetString(static_cast<unsigned>(i), ToWx(c.comboItems[i]));
    }
    combo->SetSelection(c.comboSelection);
    dialog_->FindWindow(1262)->Enable(c.labelEnabled);
    combo->Enable(c.comboEnabled);
    // Send / Receive has no text pointer, so its label stays as created and it is not refitted.
    const std::pair<int, std::pair<bool, const std::u16string*>> buttons[] = {
        {1175, {c.installEnabled, &c.installText}},
        {1271, {c.saveEnabled, &c.saveText}},
        {1272, {c.deleteEnabled, &c.deleteText}},
        {1270, {c.sendReceiveEnabled, nullptr}}};
    for (const auto& [id, state] : buttons) {
        wxWindow* button = dialog_->FindWindow(id);
        button->Enable(state.first);
        if (state.second) {
            button->SetLabel(ToWx(*state.second));
            // Port names change the label's length, so each renamed button is refitted.
            fitButton(button);
        }
    }
    auto* status = static_cast<wxStaticText*>(dialog_->FindWindow(1265));
    status->SetLabel(ToWx(c.status));
    // Green when the panel reports a connection, red otherwise.
    status->SetForegroundColour(panel_->connected() ? wxColour(0, 135, 0) : wxColour(230, 0, 0));
    status->Wrap(600);
    // During OnInitDialog this runs before the sizer is attached, so the fit is skipped then.
    if (dialog_->GetSizer())
        dialog_->GetSizer()->Fit(dialog_);
}

void AdditionalFunctions::OnSendReceive() {
    if (!entry_)
        return;
    // The handle starts as the device id with ZK_USE_DEVICE_ID set; if opening fails, the terminal
    // is not run.
    uint32_t handle = entry_->GetDeviceId() | ZK_USE_DEVICE_ID;
    if (ZekoApi::zk_InitCamera(&handle, nullptr) != 0)
        return;
    {
        // The open camera serves the terminal's port (its link in the registry folder): a program
        // that leaves without its close closes the camera all the same.
        const DesktopClose::BeforeLeaving closed([handle] { ZekoApi::zk_ExitCamera(handle); });
        runSerialTerminal(dialog_, entry_);
    }
    // The block has already ended, so this exit covers the terminal's normal return.
    ZekoApi::zk_ExitCamera(handle);
}
