/*
 * A dialog that shows a camera's manufacturer, QC date and user EEPROM text, and lets the user
 * change its camera ID and EEPROM text. ShowModal first runs OnInitDialog, which opens the camera
 * by device id, reads the EEPROM, info and revision blocks, closes the camera and fills the
 * fields. If the camera cannot be opened there, the dialog is never shown and wxID_CANCEL is
 * returned. OnOK checks the typed ID and compares both fields with the values read at start
 * (initialCameraId, eepromText). Only when something changed does it reopen the camera, write the
 * ID directly and write the EEPROM after the user says yes, then close the camera again.
 */
#include "camera_manager/core/dialogs/SetCamID.h"

#include "platform/common/AccessibleText.h"

#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/records/CameraInterfaceLibrary.h"
#include "camera_manager/core/rules/CameraInfoRules.h"
#include "camera_manager/res/StringIds.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <array>
#include <optional>

using namespace CameraInfoRules;

namespace {

enum ControlId {
    GroupId = 1103,
    ManufacturerLabelId = 1165,
    ManufacturerId = 1166,
    QcDateLabelId = 1170,
    QcDateId = 1168,
    VersionLabelId = 1169,
    VersionId = 1167,
    BoardRevisionLabelId = 1172,
    BoardRevisionId = 1171,
    CameraIdLabelId = 1156,
    CameraIdId = 1100,
    EepromLabelId = 1152,
    EepromId = 1151,
};

// A read-only field of the camera's information, black on white.
wxTextCtrl* infoField(wxWindow* parent, int id) {
    // A fixed width of 160 px; with wxEXPAND in the grid's growable column the field can still
    // widen with the dialog.
    auto* field = new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(160, -1), wxTE_READONLY);
    field->SetBackgroundColour(*wxWHITE);
    field->SetForegroundColour(*wxBLACK);
    return field;
}

// Opens the camera by its device id; the handle, or the library's result when it fails.
int openCamera(int deviceId, uint32_t flags, uint32_t& handle) {
    // The device id and the open flags travel together in the handle's input value; flags are ORed
    // in, so the device id must not use the flag bits.
    handle = uint32_t(deviceId) | flags;
    return ZekoApi::zk_InitCamera(&handle, nullptr);
}

} // namespace

// initialCameraId starts equal to cameraId and is set again in OnInitDialog; OnOK compares against
// it and RefuseCameraId restores it.
SetCamID::SetCamID(wxWindow* parent, int deviceId, int cameraId)
    : wxDialog(parent, IDD, ResourceText(ids::CaptionCameraInformation)), deviceId(deviceId),
      cameraId(cameraId), initialCameraId(cameraId) {
    group = new wxStaticBox(this, GroupId, "Device ID");
    auto* grid = new wxFlexGridSizer(2, wxSize(10, 6));
    // Only the field column grows, so labels keep their width and expanded fields take the extra
    // space.
    grid->AddGrowableCol(1);
    // Puts a label in the left column, vertically centred, and its field in the right column, and
    // ties the two for screen readers; returns the label so callers can hide or relabel it.
    auto row = [&](int labelId, const wxString& caption, wxWindow* field, int flags) {
        auto* label = new wxStaticText(group, labelId, caption);
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(field, 0, flags);
        SetAccessibleLabel(label, field);
        return label;
    };
    manufacturer = infoField(group, ManufacturerId);
    qcDate = infoField(group, QcDateId);
    version = infoField(group, VersionId);
    boardRevision = infoField(group, BoardRevisionId);
    // Unlike the information fields this one is editable and stays at 70 px, because its row
    // passes no wxEXPAND.
    cameraIdField = new wxTextCtrl(group, CameraIdId, wxString(), wxDefaultPosition, wxSize(70, -1));
    cameraIdField->SetMaxLength(CameraIdFieldLength);
    // A number field: of the printable keys only digits reach it.
    cameraIdField->Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Control codes below space, Delete and the special keys above WXK_START (arrows, function
        // keys) pass through; any other printable character is swallowed because Skip is not
        // called.
        if (key < WXK_SPACE || key == WXK_DELETE || key > WXK_START || (key >= '0' && key <= '9'))
            event.Skip();
    });
    row(ManufacturerLabelId, ResourceText(ids::Manufacturer), manufacturer, wxEXPAND);
    row(QcDateLabelId, ResourceText(ids::QcDate), qcDate, wxEXPAND);
    wxStaticText* versionLabel = row(VersionLabelId, ResourceText(ids::ProductRevision), version, wxEXPAND);
    boardRevisionLabel =
        row(BoardRevisionLabelId, ResourceText(ids::CaptionUsbRevision), boardRevision, wxEXPAND);
    row(CameraIdLabelId, ResourceText(ids::CameraIdLabel), cameraIdField, 0);

    eepromField = new wxTextCtrl(group, EepromId);
    eepromField->SetMaxLength(EepromBytes);
    // Wide enough for a full EEPROM of ordinary letters.
    eepromField->SetMinSize(wxSize(eepromField->GetTextExtent(wxString('x', EepromBytes)).x + 24, -1));

    auto* inner = new wxStaticBoxSizer(group, wxVERTICAL);
    inner->Add(grid, 0, wxEXPAND | wxALL, 6);
    auto* eepromLabel = new wxStaticText(group, EepromLabelId, ResourceText(ids::CaptionUserEeprom));
    SetAccessibleLabel(eepromLabel, eepromField);
    inner->Add(eepromLabel, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    inner->Add(eepromField, 0, wxEXPAND | wxALL, 6);

    // Version and board revision are still filled in OnInitDialog but stay hidden; the board
    // revision label is kept in a member so OnInitDialog can rename it.
    version->Hide();
    versionLabel->Hide();
    boardRevision->Hide();
    boardRevisionLabel->Hide();

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, ResourceText(ids::CaptionCancel)));
    buttons->Realize();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(inner, 1, wxEXPAND | wxALL, 8);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(sizer);
    TieOwnLabels(this);
    // OnOK ends the dialog itself with EndModal on each path that leaves it.
    ok->Bind(wxEVT_BUTTON, &SetCamID::OnOK, this);
}

// OnInitDialog must run before the window appears, because it opens the camera; a camera that
// cannot be opened ends here with wxID_CANCEL and no window.
int SetCamID::ShowModal() {
    if (!OnInitDialog())
        return wxID_CANCEL;
    return wxDialog::ShowModal();
}

bool SetCamID::OnInitDialog() {
    // ChangeValue sends no text event, so filling the field looks like no edit.
    cameraIdField->ChangeValue(wxString::Format("%d", cameraId));
    initialCameraId = cameraId;
    group->SetLabel(ToWx(DeviceIdCaption(deviceId)));
    if (HasEthRevision(deviceId)) {
        boardRevisionLabel->SetLabel(ResourceText(ids::EthRevision));
        SetAccessibleLabel(boardRevisionLabel, boardRevision);
    }
    TieOwnLabels(this);

    uint32_t handle = 0;
    {
        wxBusyCursor wait;
        // Opening first without permission to upload the starter firmware; only when the library
        // answers that an upload is needed is it opened again with that permission.
        int result = openCamera(deviceId, ZK_USE_DEVICE_ID, handle);
        if (result == ZK_STARTER_FW_UPLOAD_NEEDED)
            result = openCamera(deviceId, ZK_USE_DEVICE_ID | ZK_ALLOW_STARTER_FW_UPLOAD, handle);
        if (result != ZK_SUCCESS) {
            // Shows the normal cursor while the error box waits for the user.
            wxBusyCursorSuspender shown;
            ShowError(ids::CameraCannotBeOpened, result);
            return false;
        }

        // A failed read leaves nothing behind in the zero-filled buffer: the text is empty then.
        EepromBuffer eeprom{};
        if (ZekoApi::zk_ReadEEPROM(handle, 0, eeprom.data(), EepromBytes) != ZK_SUCCESS)
            eeprom.fill(0);
        eepromText = EepromTextFromBytes(eeprom.data());

        std::array<uint8_t, ZK_CAMERA_INFO_SIZE> info{};
        CameraInfoTexts texts;
        if (ZekoApi::zk_GetCameraInfo(handle, info.data()) == ZK_SUCCESS)
            texts = TextsFromCameraInfo(info.data());
        std::array<uint8_t, ZK_REVISION_INFO_SIZE> revisions{};
        // A failed revision read gives 0, shown as "0" in the board revision field.
        const unsigned revision = ZekoApi::zk_GetRevisionInfo(handle, revisions.data()) == ZK_SUCCESS
                                      ? BoardRevision(revisions.data())
                                      : 0;
        // Closed as soon as the reads are done: every path past a successful open reaches this
        // call, and the camera is not held while the dialog waits for the user.
        ZekoApi::zk_ExitCamera(handle);

        eepromField->ChangeValue(ToWx(eepromText));
        manufacturer->ChangeValue(ToWx(texts.manufacturer));
        version->ChangeValue(ToWx(texts.version));
        qcDate->ChangeValue(ToWx(texts.qcDate));
        boardRevision->ChangeValue(wxString::Format("%u", revision));
    }
    // The captions set above may be wider than the template's.
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
    cameraIdField->SetFocus();
    cameraIdField->SelectAll();
    return true;
}

void SetCamID::OnOK(wxCommandEvent&) {
    // Optional so the busy cursor can be ended early with reset() before any message box appears.
    std::optional<wxBusyCursor> wait(std::in_place);
    const CameraIdInput input = ParseCameraId(FromWx(cameraIdField->GetValue()));
    // An invalid ID keeps the dialog open: the user is told why and the field goes back to the
    // initial ID.
    if (input.status != CameraIdStatus::Valid) {
        wait.reset();
        RefuseCameraId(CameraIdRefusal(input.status));
        return;
    }
    const std::u16string text = FromWx(eepromField->GetValue());
    const Changes changes = CompareWithInitial(initialCameraId, eepromText, input.id, text);
    // Nothing changed: the dialog closes with OK without touching the camera.
    if (!changes.any()) {
        EndModal(wxID_OK);
        return;
    }

    uint32_t handle = 0;
    const int opened = openCamera(deviceId, ZK_USE_DEVICE_ID, handle);
    if (opened != ZK_SUCCESS) {
        wait.reset();
        ShowError(ids::CameraCannotBeOpened, opened);
        // Ends with Cancel, since nothing was written.
        EndModal(wxID_CANCEL);
        return;
    }
    // The ID is written without asking; with changes.cameraId false no call is made and the result
    // counts as success.
    const int idResult = changes.cameraId ? ZekoApi::zk_SetCameraID(handle, input.id) : ZK_SUCCESS;
    int eepromResult = ZK_SUCCESS;
    if (changes.eeprom) {
        int answer;
        {
            wxBusyCursorSuspender asking;
            // No is the default button, so the EEPROM is only overwritten by an explicit yes; a no
            // leaves eepromResult at success.
            answer = wxMessageBox(ToWx(EepromQuestion(eepromText, text)), ResourceText(ids::AppTitle),
                                  wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
        }
        if (answer == wxYES) {
            EepromBuffer bytes;
            // Text that cannot be turned into EEPROM bytes is reported with UnconvertibleTextCode
            // as an EEPROM error, and nothing is written.
            eepromResult = EepromBytesFromText(text, bytes)
                               ? ZekoApi::zk_WriteEEPROM(handle, 0, bytes.data(), EepromBytes)
                               : UnconvertibleTextCode();
        }
    }
    ZekoApi::zk_ExitCamera(handle);

    // The errors are shown only after the camera is closed and the cursor restored; each failed
    // write gets its own box.
    wait.reset();
    if (idResult != ZK_SUCCESS)
        ShowError(ids::CameraIdNotSet, idResult);
    if (eepromResult != ZK_SUCCESS)
        ShowError(ids::EepromNotWritten, eepromResult);
    // Ends with OK even when a write failed, once the errors have been shown.
    EndModal(wxID_OK);
}

void SetCamID::RefuseCameraId(unsigned messageId) {
    wxMessageBox(ResourceText(messageId), ResourceText(ids::AppTitle), wxOK | wxICON_ERROR, this);
    // Restores the ID read at start rather than keeping the refused text, and selects it so the
    // next typing replaces it.
    cameraIdField->ChangeValue(wxString::Format("%d", initialCameraId));
    cameraIdField->SetFocus();
    cameraIdField->SelectAll();
}

void SetCamID::ShowError(unsigned messageId, int code) {
    // Before the dialog is shown (a camera that cannot be opened at start) the box belongs to the
    // owner, so that it is placed over a window the user sees.
    wxMessageBox(ToWx(ErrorText(messageId, code)), ResourceText(ids::AppTitle), wxOK | wxICON_ERROR,
                 IsShown() ? this : GetParent());
}
