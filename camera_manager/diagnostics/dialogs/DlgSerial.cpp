/*
 * Runs a two-port serial terminal with a file transfer between COM1 and the camera's COM port, on
 * top of a SerialSession that reports back through the listener callbacks onReceived, onPortLost
 * and onTransfer*. ports_[0] is the camera's virtual port, or the broadcast port while its check
 * box is ticked, and ports_[1] is COM1. Each Port's index selects its control ids from portIds and
 * its channel in the session. Connecting either port disables the file-transfer controls, which
 * come back only once both ports are disconnected. The transfer direction chosen in direction_
 * decides which port sends and which receives.
 */
#include "camera_manager/diagnostics/dialogs/DlgSerial.h"

#include "camera_manager/core/controls/ScrollBars.h"
#include "camera_manager/core/controls/WindowBehaviour.h"
#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/records/CameraEntry.h"
#include "camera_manager/core/records/DeviceLookup.h"
#include "camera_manager/diagnostics/records/ComPortPanel.h"
#include "camera_manager/diagnostics/records/SerialText.h"
#include "camera_manager/res/StringIds.h"

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Control ids of the template.
enum {
    IdBaudA = 1032,
    IdBaudB = 1033,
    IdConnectA = 1104,
    IdConnectB = 1105,
    IdClearA = 1125,
    IdClearB = 1126,
    IdSendFile = 1162,
    IdBrowseSource = 1175,
    IdBrowseDestination = 1176,
    IdBroadcast = 1252,
    IdPortB = 1262,
    IdSendTextA = 1266,
    IdSendTextB = 1267,
    IdReceivedA = 1269,
    IdSendA = 1270,
    IdReceivedB = 1271,
    IdSendB = 1272,
    IdDataBitsA = 1277,
    IdStopBitsA = 1279,
    IdParityA = 1281,
    IdDataBitsB = 1284,
    IdStopBitsB = 1286,
    IdParityB = 1288,
    IdPortA = 1289,
    IdFileGroup = 1291,
    IdSourceName = 1292,
    IdDestinationName = 1294,
    IdDirection = 1296,
    IdProgress = 1298,
    IdProgressLabel = 1299,
    IdDestinationBytes = 1304,
    IdSourceBytes = 1305,
    IdLineEndA = 1306,
    IdLineEndB = 1309,
};

// Ids of one port's controls; portIds[0] belongs to port A (the camera port) and portIds[1] to
// port B (COM1), indexed by Port::index.
struct PortIds {
    int baud, dataBits, stopBits, parity, connect, send, sendText, lineEnd, clear, received;
};
const PortIds portIds[2] = {
    {IdBaudA, IdDataBitsA, IdStopBitsA, IdParityA, IdConnectA, IdSendA, IdSendTextA, IdLineEndA, IdClearA,
     IdReceivedA},
    {IdBaudB, IdDataBitsB, IdStopBitsB, IdParityB, IdConnectB, IdSendB, IdSendTextB, IdLineEndB, IdClearB,
     IdReceivedB},
};

// The message box has no parent window.
void showMessage(unsigned id, long icon) {
    wxMessageBox(ResourceText(id), ResourceText(ids::AppTitle), wxOK | icon);
}

// Formats a count followed by the localised unit, for example 2048 gives "2048 " plus the
// SerialBytes text.
wxString withBytes(uint64_t count) {
    return wxString::Format("%llu %s", static_cast<unsigned long long>(count),
                            ResourceText(ids::SerialBytes));
}

// Converts to UTF-8 for stat and for the paths handed to the transfer job.
std::string utf8Path(const wxString& path) {
    return std::string(path.utf8_str());
}

} // namespace

DlgSerial::DlgSerial(wxWindow* parent, const CameraEntry* entry)
    : wxDialog(parent, wxID_ANY, ResourceText(ids::CaptionVirtualComPort), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      entry_(entry), session_(std::make_unique<SerialSession>(static_cast<SerialSessionListener&>(*this))) {
    // buildPortGroup and the event bindings below look up portIds by this index, so it must be set
    // before them.
    ports_[1].index = 1;

    // Everything but Close scrolls, where the screen is too low for the terminal even once the
    // data panes gave up their height.
    auto* content = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    wxBoxSizer* inside = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* portsRow = new wxBoxSizer(wxHORIZONTAL);
    // Port B's group box is only needed while it is built; groupA_ is kept because its caption
    // changes with the broadcast check box.
    wxStaticBox* boxB = nullptr;
    portsRow->Add(buildPortGroup(ports_[0], content, groupA_), 1, wxEXPAND | wxALL, 5);
    portsRow->Add(buildPortGroup(ports_[1], content, boxB), 1, wxEXPAND | wxALL, 5);
    inside->Add(portsRow, 1, wxEXPAND);
    inside->Add(buildTransferGroup(content), 0, wxEXPAND | wxALL, 5);
    content->SetSizer(inside);
    content->SetScrollRate(0, 10);
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(content, 1, wxEXPAND);
    wxButton* close = new wxButton(this, wxID_OK, ResourceText(ids::CaptionClose));
    top->Add(close, 0, wxALIGN_RIGHT | wxALL, 5);
    // As large as all of it needs where the screen has room (wx stops the fit at the work area).
    // Given as sizes, not as a fit, which wx would make again once the window is realized, from
    // the lower least sizes below.
    content->SetMinSize(inside->GetMinSize());
    SetSizer(top);
    // The fitted size becomes both the minimum and the current size, so the dialog opens as large
    // as its full content.
    const wxSize fitted = top->ComputeFittingWindowSize(this);
    SetMinSize(fitted);
    SetSize(fitted);
    // A smaller height goes to the data panes first, down to a few lines each, so that the send
    // row and its buttons stay whole; only below that does the terminal scroll.
    for (Port& port : ports_)
        port.received->SetMinSize(wxSize(-1, 4 * port.received->GetCharHeight()));
    const wxSize least = inside->GetMinSize();
    // The scroll bar stands beside what it scrolls, as a classic one does: a terminal that has to
    // scroll is wider by it.
    ShowScrollBarsWhileNeeded(content);
    // The bar width is added only if the content's client area is already shorter than its reduced
    // minimum, meaning it scrolls from the start.
    const int bar =
        content->GetClientSize().y < least.y ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, content) : 0;
    // The content can shrink to six heights of the Close button before the dialog reaches its
    // minimum; for a 25-pixel button that is 150 pixels.
    content->SetMinSize(wxSize(least.x + bar, 6 * close->GetSize().y));
    if (bar > 0) {
        SetMinSize(GetMinSize() + wxSize(bar, 0));
        SetSize(GetSize() + wxSize(bar, 0));
    }
    content->FitInside();
    Layout();
    // Escape closes the dialog through the Close button's id.
    SetEscapeId(wxID_OK);

    // Initialisation: caption of port A, broadcast port, lists.
    groupCaption_ = groupA_->GetLabel();
    // Read once here; later changes only switch between this port and the camera port.
    broadcastPort_ = static_cast<int>(ReadBroadcastComport());
    updatePortCaption();
    // Entry 0 sends out of COM1 into the camera port and entry 1 the reverse, matching the
    // direction index in onSendFile; with camera port 5 the first reads "source -> COM1 -> COM5 ->
    // destination".
    direction_->Append(wxString::Format("%s  ->  COM1  ->  COM%d  ->  %s",
                                        ResourceText(ids::SerialSourceFile), cameraComPort(),
                                        ResourceText(ids::SerialDestinationFile)));
    direction_->Append(wxString::Format("%s  ->  COM%d  ->  COM1  ->  %s",
                                        ResourceText(ids::SerialSourceFile), cameraComPort(),
                                        ResourceText(ids::SerialDestinationFile)));
    direction_->SetSelection(0);

    Bind(wxEVT_CHAR_HOOK, &DlgSerial::onCharHook, this);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { onBroadcast(); }, IdBroadcast);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onBrowseSource(); }, IdBrowseSource);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onBrowseDestination(); }, IdBrowseDestination);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onSendFile(); }, IdSendFile);
    // The lambdas keep references to elements of the member array ports_, which remain valid for
    // the dialog's lifetime.
    for (Port& port : ports_) {
        const PortIds& id = portIds[port.index];
        Bind(
            wxEVT_BUTTON, [this, &port](wxCommandEvent&) { onConnect(port); }, id.connect);
        Bind(
            wxEVT_BUTTON, [this, &port](wxCommandEvent&) { send(port); }, id.send);
        Bind(
            wxEVT_BUTTON, [&port](wxCommandEvent&) { port.received->Clear(); }, id.clear);
        Bind(
            wxEVT_CHOICE, [this, &port](wxCommandEvent&) { onBaudChanged(port); }, id.baud);
    }
    CentreOnParent();
}

DlgSerial::~DlgSerial() {
    session_.reset(); // its threads end before the windows they report to go
}

int DlgSerial::cameraComPort() const {
    // Without an entry, the camera port is computed from offset 0.
    return serial::CameraComPort(entry_ ? entry_->GetDeviceComportOffset() : 0);
}

// Builds one port's box: fixed 8-N-1 settings with a selectable baud rate, a connect button, a
// send line with its line ending, and a read-only receive pane; box returns the group's static
// box.
wxWindow* DlgSerial::buildPortGroup(Port& port, wxWindow* parent, wxStaticBox*& box) {
    const PortIds& id = portIds[port.index];
    wxPanel* panel = new wxPanel(parent);
    box = new wxStaticBox(
        panel, port.index == 0 ? IdPortA : IdPortB,
        ResourceText(port.index == 0 ? ids::CaptionVirtualComPort : ids::CaptionSerialPortCom1));
    wxStaticBoxSizer* group = new wxStaticBoxSizer(box, wxVERTICAL);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 6);
    auto row = [&](const wxString& label, wxWindow* control) {
        grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    wxArrayString bauds;
    for (const char* rate : serial::BaudRates)
        bauds.Add(rate);
    port.baud = new wxChoice(box, id.baud, wxDefaultPosition, wxDefaultSize, bauds);
    port.baud->SetSelection(serial::DefaultBaudIndex);
    row(ResourceText(ids::CaptionBaudRate), port.baud);
    // Data bits, stop bits and parity are single-entry disabled choices, so only the baud rate can
    // be changed.
    auto fixed = [&](int controlId, const wxString& text) {
        wxChoice* choice = new wxChoice(box, controlId);
        choice->Append(text);
        choice->SetSelection(0);
        choice->Disable();
        return choice;
    };
    row(ResourceText(ids::CaptionDataBits), fixed(id.dataBits, "8"));
    row(ResourceText(ids::CaptionStopBits), fixed(id.stopBits, "1"));
    row(ResourceText(ids::CaptionParity), fixed(id.parity, ResourceText(ids::SerialParityNone)));
    grid->AddGrowableCol(1);
    group->Add(grid, 0, wxEXPAND | wxALL, 4);

    wxBoxSizer* connectRow = new wxBoxSizer(wxHORIZONTAL);
    // Only port A gets the broadcast check box; portName and updatePortCaption read broadcast_, so
    // port A's group must be built first.
    if (port.index == 0) {
        broadcast_ = new wxCheckBox(box, IdBroadcast, ResourceText(ids::CaptionBroadcastComPort));
        connectRow->Add(broadcast_, 0, wxALIGN_CENTER_VERTICAL);
    }
    connectRow->AddStretchSpacer();
    port.connectButton = new wxButton(box, id.connect, ResourceText(ids::SerialConnect));
    connectRow->Add(port.connectButton);
    group->Add(connectRow, 0, wxEXPAND | wxALL, 4);

    wxBoxSizer* sendRow = new wxBoxSizer(wxHORIZONTAL);
    port.sendText = new wxTextCtrl(box, id.sendText, wxEmptyString, wxDefaultPosition, wxSize(200, -1));
    LimitTextLength(*port.sendText, serial::SendTextLimit);
    sendRow->Add(port.sendText, 1, wxALIGN_CENTER_VERTICAL);
    sendRow->Add(new wxButton(box, id.send, ResourceText(ids::CaptionSend)), 0, wxLEFT, 4);
    group->Add(sendRow, 0, wxEXPAND | wxALL, 4);

    wxBoxSizer* lineEndRow = new wxBoxSizer(wxHORIZONTAL);
    lineEndRow->Add(new wxStaticText(box, wxID_ANY, ResourceText(ids::CaptionAppend)), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    port.lineEnd = new wxChoice(box, id.lineEnd);
    // The four line-ending captions use consecutive resource ids starting at SerialLineEndNone;
    // the selected index goes to serial::SendBytes.
    for (unsigned i = 0; i < 4; ++i)
        port.lineEnd->Append(ResourceText(ids::SerialLineEndNone + i));
    port.lineEnd->SetSelection(0);
    lineEndRow->Add(port.lineEnd);
    lineEndRow->AddStretchSpacer();
    lineEndRow->Add(new wxButton(box, id.clear, ResourceText(ids::CaptionClear)));
    group->Add(lineEndRow, 0, wxEXPAND | wxALL, 4);

    port.received = new wxTextCtrl(box, id.received, wxEmptyString, wxDefaultPosition, wxSize(-1, 140),
                                   wxTE_MULTILINE | wxTE_READONLY);
    port.received->SetBackgroundColour(*wxWHITE);
    group->Add(port.received, 1, wxEXPAND | wxALL, 4);
    panel->SetSizer(group);
    return panel;
}

// Builds the file-transfer box: read-only source and destination paths, the direction choice, the
// send or stop button, byte counts and a progress gauge.
wxWindow* DlgSerial::buildTransferGroup(wxWindow* parent) {
    wxPanel* panel = new wxPanel(parent);
    wxStaticBox* box = new wxStaticBox(panel, IdFileGroup, ResourceText(ids::SerialSendFile));
    wxStaticBoxSizer* group = new wxStaticBoxSizer(box, wxVERTICAL);
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 4, 6);
    auto fileRow = [&](const wxString& label, int editId, int browseId) {
        // The paths are read-only, so they can change only through the Browse buttons.
        wxTextCtrl* edit =
            new wxTextCtrl(box, editId, wxEmptyString, wxDefaultPosition, wxSize(360, -1), wxTE_READONLY);
        edit->SetBackgroundColour(*wxWHITE);
        grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(edit, 1, wxEXPAND);
        grid->Add(new wxButton(box, browseId, ResourceText(ids::CaptionBrowse)));
        return edit;
    };
    sourceName_ = fileRow(ResourceText(ids::CaptionSource), IdSourceName, IdBrowseSource);
    destinationName_ = fileRow(ResourceText(ids::CaptionDestination), IdDestinationName, IdBrowseDestination);
    grid->Add(new wxStaticText(box, wxID_ANY, ResourceText(ids::CaptionDirection)), 0,
              wxALIGN_CENTER_VERTICAL);
    direction_ = new wxChoice(box, IdDirection);
    grid->Add(direction_, 1, wxEXPAND);
    sendFile_ = new wxButton(box, IdSendFile, ResourceText(ids::SerialSendFile));
    grid->Add(sendFile_);
    grid->AddGrowableCol(1);
    group->Add(grid, 0, wxEXPAND | wxALL, 4);

    wxBoxSizer* counts = new wxBoxSizer(wxHORIZONTAL);
    counts->Add(new wxStaticText(box, wxID_ANY, ResourceText(ids::CaptionSourceCount)), 0, wxRIGHT, 4);
    sourceBytes_ = new wxStaticText(box, IdSourceBytes, withBytes(0), wxDefaultPosition, wxSize(140, -1));
    counts->Add(sourceBytes_, 0, wxRIGHT, 20);
    counts->Add(new wxStaticText(box, wxID_ANY, ResourceText(ids::CaptionDestinationCount)), 0, wxRIGHT, 4);
    destinationBytes_ =
        new wxStaticText(box, IdDestinationBytes, withBytes(0), wxDefaultPosition, wxSize(140, -1));
    counts->Add(destinationBytes_);
    group->Add(counts, 0, wxEXPAND | wxALL, 4);

    wxBoxSizer* progressRow = new wxBoxSizer(wxHORIZONTAL);
    progressRow->Add(new wxStaticText(box, IdProgressLabel, ResourceText(ids::Progress)), 0,
                     wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // The range of 100 matches the percentages passed to onTransferProgress.
    progress_ = new wxGauge(box, IdProgress, 100, wxDefaultPosition, wxSize(-1, 16));
    progressRow->Add(progress_, 1, wxALIGN_CENTER_VERTICAL);
    group->Add(progressRow, 0, wxEXPAND | wxALL, 4);
    panel->SetSizer(group);
    return panel;
}

// Port B always opens COM1; port A opens the broadcast port when its check box is ticked,
// otherwise the camera's port.
std::string DlgSerial::portName(const Port& port) const {
    if (port.index == 1)
        return serial::ComPortName(1);
    return serial::ComPortName(broadcast_->IsChecked() ? broadcastPort_ : cameraComPort());
}

void DlgSerial::updatePortCaption() {
    const int number = broadcast_->IsChecked() ? broadcastPort_ : cameraComPort();
    groupA_->SetLabel(wxString::Format("%s (COM%d)", groupCaption_, number));
}

void DlgSerial::send(Port& port) {
    // Converts the send line to UTF-8 and adds the line ending selected by index.
    const std::vector<uint8_t> bytes =
        serial::SendBytes(std::string(port.sendText->GetValue().utf8_str()), port.lineEnd->GetSelection());
    if (!session_->connected(port.index)) {
        showMessage(ids::SerialNotConnected, wxICON_ERROR);
        return;
    }
    if (!session_->send(port.index, bytes))
        showMessage(ids::SerialNotSent, wxICON_ERROR);
}

void DlgSerial::showDisconnected(Port& port) {
    port.connectButton->SetLabel(ResourceText(ids::SerialConnect));
    // Transfers stay disabled while the other port (1 - index) is still connected.
    if (!session_->connected(1 - port.index))
        enableTransferControls(true);
    if (port.index == 0)
        broadcast_->Enable();
}

void DlgSerial::onReceived(int port, const std::u16string& text) {
    ports_[port].received->AppendText(ToWx(text));
}

// Called by the session when an open port stops working; resets that port's controls before
// reporting it.
void DlgSerial::onPortLost(int port) {
    showDisconnected(ports_[port]);
    showMessage(ids::SerialLineLost, wxICON_ERROR);
}

void DlgSerial::onTransferProgress(int percent) {
    progress_->SetValue(percent);
}

void DlgSerial::onTransferReceived(uint64_t received) {
    destinationBytes_->SetLabel(withBytes(received));
}

// Resets the progress and button for both complete and incomplete transfers before reporting the
// result.
void DlgSerial::onTransferFinished(const SerialTransferResult& result) {
    progress_->SetValue(0);
    destinationBytes_->SetLabel("0");
    sendFile_->SetLabel(ResourceText(ids::SerialSendFile));
    if (result.complete()) {
        showMessage(ids::SerialTransferComplete, wxICON_INFORMATION);
        return;
    }
    wxString text = ResourceText(ids::SerialTransferIncomplete);
    // The destination is never touched by an incomplete transfer; say so, and where its data went.
    text << "\n"
         << (result.partialPath.empty() ? ResourceText(ids::SerialDestinationUnchanged)
                                        : wxString::Format(ResourceText(ids::SerialPartialKept),
                                                           wxString::FromUTF8(result.partialPath)));
    wxMessageBox(text, ResourceText(ids::AppTitle), wxOK | wxICON_ERROR);
}

void DlgSerial::onConnect(Port& port) {
    const wxString label = port.connectButton->GetLabel();
    // The button's current label tells which action applies; it always holds one of these two
    // texts.
    if (label == ResourceText(ids::SerialConnect)) {
        const std::string baud(port.baud->GetStringSelection().utf8_str());
        if (session_->connect(port.index, portName(port), baud)) {
            port.sendText->SetFocus();
            port.connectButton->SetLabel(ResourceText(ids::SerialDisconnect));
            // A connected port blocks file transfers, which open the same ports themselves.
            enableTransferControls(false);
            if (port.index == 0)
                broadcast_->Disable();
        } else {
            port.connectButton->SetFocus();
            showMessage(ids::SerialCannotOpen, wxICON_ERROR);
        }
    } else if (label == ResourceText(ids::SerialDisconnect)) {
        port.connectButton->SetFocus();
        if (session_->disconnect(port.index))
            showDisconnected(port);
        else
            showMessage(ids::SerialCannotClose, wxICON_ERROR);
    }
}

// A new baud rate on an open port closes it, so the new rate takes effect on the next connect.
void DlgSerial::onBaudChanged(Port& port) {
    if (!session_->connected(port.index))
        return;
    if (session_->disconnect(port.index))
        port.connectButton->SetLabel(ResourceText(ids::SerialConnect));
    else
        showMessage(ids::SerialCannotClose, wxICON_ERROR);
}

void DlgSerial::onBroadcast() {
    updatePortCaption();
}

void DlgSerial::onCharHook(wxKeyEvent& event) {
    // Other keys pass on unchanged; Enter is consumed here without Skip.
    if (event.GetKeyCode() != WXK_RETURN && event.GetKeyCode() != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    // Enter never closes the dialog; in a send line it sends.
    const wxWindow* focus = wxWindow::FindFocus();
    // Enter sends only from a port's send line; elsewhere it does nothing.
    for (Port& port : ports_)
        if (focus == port.sendText)
            send(port);
}

void DlgSerial::enableTransferControls(bool enable) {
    // Controls are found by id and skipped when absent, so the list may name ids that have no
    // window.
    for (int id : {IdDirection, IdSendFile, IdSourceName, IdDestinationName, IdProgress, IdSourceBytes,
                   IdDestinationBytes, IdProgressLabel, IdBrowseSource, IdBrowseDestination})
        if (wxWindow* control = FindWindow(id))
            control->Enable(enable);
}

void DlgSerial::onBrowseSource() {
    wxFileDialog dialog(this, ResourceText(ids::FileChooserOpen), wxEmptyString, wxEmptyString,
                        wxFileSelectorDefaultWildcardStr, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    sourceName_->ChangeValue(dialog.GetPath());
    // When stat fails, the source byte count keeps its previous value.
    struct stat info {};
    if (stat(utf8Path(dialog.GetPath()).c_str(), &info) == 0)
        sourceBytes_->SetLabel(withBytes(static_cast<uint64_t>(info.st_size)));
}

void DlgSerial::onBrowseDestination() {
    wxFileDialog dialog(this, ResourceText(ids::FileChooserSave), wxEmptyString, wxEmptyString,
                        wxFileSelectorDefaultWildcardStr, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    destinationName_->ChangeValue(dialog.GetPath());
    // A new destination resets the received count and the gauge.
    destinationBytes_->SetLabel("0");
    progress_->SetValue(0);
}

void DlgSerial::onSendFile() {
    if (sourceName_->IsEmpty() || destinationName_->IsEmpty()) {
        showMessage(ids::SerialSelectFiles, wxICON_WARNING);
        return;
    }
    // Anything but entry 1, including no selection, means direction 0, that is COM1 to the camera
    // port.
    const int direction = direction_->GetSelection() == 1 ? 1 : 0;
    // While a transfer runs in this direction the button works as Stop.
    if (session_->transferRunning(direction)) {
        session_->stopTransfer(direction);
        sendFile_->SetLabel(ResourceText(ids::SerialSendFile));
        return;
    }
    // Compares the selected baud indices of port A and port B; a transfer needs both at the same
    // rate.
    if (ports_[0].baud->GetSelection() != ports_[1].baud->GetSelection()) {
        showMessage(ids::SerialBaudsDiffer, wxICON_ERROR);
        return;
    }
    // Everything the thread needs is read here, on the GUI thread.
    SerialTransferJob job;
    job.source = utf8Path(sourceName_->GetValue());
    job.destination = utf8Path(destinationName_->GetValue());
    // The transfer always uses the camera's own port, whatever the broadcast check box says.
    const std::string com1 = serial::ComPortName(1), camera = serial::ComPortName(cameraComPort());
    const std::string com1Baud(ports_[1].baud->GetStringSelection().utf8_str());
    const std::string cameraBaud(ports_[0].baud->GetStringSelection().utf8_str());
    // Direction 0 sends from COM1 at port B's rate and receives on the camera port at port A's
    // rate; direction 1 swaps both ends.
    job.sendPort = direction == 0 ? com1 : camera;
    job.sendBaud = direction == 0 ? com1Baud : cameraBaud;
    job.receivePort = direction == 0 ? camera : com1;
    job.receiveBaud = direction == 0 ? cameraBaud : com1Baud;
    // The block size comes from port B's baud index, which the check above made equal to port A's.
    job.blockSize = serial::TransferBlockSize(ports_[1].baud->GetSelection());
    // Only transfers into the camera port drain it at the end.
    job.drainAtEnd = direction == 0;

    progress_->SetValue(0);
    // The button reads Stop only when the session actually started the transfer.
    if (session_->startTransfer(direction, std::move(job)))
        sendFile_->SetLabel(ResourceText(ids::SerialStop));
}

int ShowSerialTerminal(wxWindow* parent, const CameraEntry& entry) {
    // The dialog keeps the entry's address, so the entry must outlive the modal run.
    DlgSerial dialog(parent, &entry);
    return dialog.DoModal();
}
