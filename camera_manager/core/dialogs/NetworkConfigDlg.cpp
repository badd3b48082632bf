/*
 * Shows how a network service is bound to the machine's adapters and edits the adapter chosen in a
 * tree. FillServiceTree reads the Windows network configuration, lists each binding whose adapter
 * is found, sets the status line and reselects the binding whose token is held in bindingToken.
 * ShowBinding then loads that adapter's MAC, addresses, DHCP state and ZekoApi configuration
 * record into the controls. The buttons switch the binding on or off under a write lock, set a
 * static address and packet filter, enable DHCP or switch jumbo packets; most actions end by
 * refilling the tree. A 500 ms timer polls the shown adapter's registry addresses to update the
 * warning pictures and reload the controls when new addresses appear.
 */
#include "camera_manager/core/dialogs/NetworkConfigDlg.h"

#include "camera_manager/core/controls/IpAddressCtrl.h"
#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/records/BoundedText.h"
#include "camera_manager/core/records/CameraInterfaceLibrary.h"
#include "camera_manager/core/rules/NetworkServiceRules.h"
#include "camera_manager/res/StringIds.h"
#include "platform/common/AccessibleControls.h"
#include "platform/common/AccessibleText.h"
#include "platform/win/AdapterTcpip.h"
#include "platform/win/Adapters.h"
#include "platform/win/NetworkBindings.h"
#include "platform/win/ResourceStrings.h"
#include "platform/win/WideText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <cstring>
#include <initializer_list>
#include <vector>

using namespace NetworkServiceRules;

namespace {

// The id that ties the timer's events to CheckAddresses.
constexpr int addressTimer = 1;
constexpr int statusWidth = 460;
// How long SetBindingEnabled waits for the network configuration write lock.
constexpr unsigned writeLockTimeoutMs = 5000;

// The path token of a binding's tree item.
class TokenData : public wxTreeItemData {
public:
    // Each tree item owns its TokenData, so the token string goes with it.
    explicit TokenData(std::u16string token) : token(std::move(token)) {}
    std::u16string token;
};

// Sets `busy` and shows the wait cursor while it lives.
class BusyScope {
public:
    // The previous value is restored rather than false, so nested scopes (OnApply's scope around
    // FillServiceTree, which opens another through SelectAdapterByToken) keep busy true until the
    // outermost one ends.
    explicit BusyScope(bool& busy) : busy_(busy), previous_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = previous_; }

private:
    bool& busy_;
    bool previous_;
    wxBusyCursor cursor_;
};

wxBitmap masked(wxBitmap bitmap) {
    // Every picture is drawn on white, and the mask makes white transparent.
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

// A network card: green when the service is bound to it, grey and crossed out when not.
wxBitmap adapterPicture(bool enabled) {
    wxBitmap bmp(16, 16);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const wxColour body = enabled ? wxColour(0, 150, 0) : wxColour(140, 140, 140);
        dc.SetBrush(wxBrush(body));
        dc.SetPen(wxPen(body.ChangeLightness(60)));
        dc.DrawRectangle(1, 4, 14, 8);
        dc.SetBrush(wxBrush(wxColour(220, 180, 0)));
        dc.DrawRectangle(3, 12, 10, 3);
        if (!enabled) {
            dc.SetPen(wxPen(wxColour(220, 0, 0), 2));
            dc.DrawLine(2, 2, 14, 14);
            dc.DrawLine(14, 2, 2, 14);
        }
    }
    return masked(bmp);
}

// The network service: a blue globe.
wxBitmap servicePicture() {
    wxBitmap bmp(16, 16);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetBrush(wxBrush(wxColour(40, 110, 210)));
        dc.SetPen(wxPen(wxColour(20, 60, 130)));
        dc.DrawCircle(8, 8, 7);
        dc.SetPen(wxPen(wxColour(230, 240, 255)));
        dc.DrawLine(1, 8, 15, 8);
        dc.DrawLine(8, 1, 8, 15);
    }
    return masked(bmp);
}

// The warning picture beside an address: a yellow triangle with "!".
wxBitmap warningPicture() {
    wxBitmap bmp(16, 16);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetBrush(wxBrush(wxColour(250, 200, 0)));
        dc.SetPen(wxPen(wxColour(120, 90, 0)));
        const wxPoint triangle[3] = {wxPoint(8, 1), wxPoint(15, 14), wxPoint(1, 14)};
        dc.DrawPolygon(3, triangle);
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.DrawLine(8, 5, 8, 10);
        dc.DrawPoint(8, 12);
    }
    return masked(bmp);
}

wxImageList* makeTreeImages() {
    auto* images = new wxImageList(16, 16, true);
    wxBitmap blank(16, 16);
    {
        wxMemoryDC dc(blank);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    blank = masked(blank);
    // Blank images fill the list indices below ImageBindingEnabled. The enabled, disabled and
    // service pictures follow in that order.
    for (int i = 0; i < ImageBindingEnabled; ++i)
        images->Add(blank);
    images->Add(adapterPicture(true));
    images->Add(adapterPicture(false));
    images->Add(servicePicture());
    return images;
}

// Reads a little-endian value: bytes 0x34, 0x12 give 0x1234.
uint16_t u16At(const uint8_t* p, size_t offset) {
    return uint16_t(p[offset] | p[offset + 1] << 8);
}

// Reads a little-endian 32-bit value: bytes 01 00 00 00 give 1.
uint32_t u32At(const uint8_t* p, size_t offset) {
    return uint32_t(p[offset]) | uint32_t(p[offset + 1]) << 8 | uint32_t(p[offset + 2]) << 16 |
           uint32_t(p[offset + 3]) << 24;
}

} // namespace

NetworkConfigDlg::NetworkConfigDlg(wxWindow* owner, CameraList& ethCameras)
    : wxDialog(owner, IDD, ResourceText(ids::CaptionNetworkService), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      ethCameras(ethCameras), timer(this, addressTimer) {
    BuildControls();
    Bind(wxEVT_INIT_DIALOG, &NetworkConfigDlg::OnInitDialog, this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { CheckAddresses(); }, addressTimer);
    // While filling is set, selections made by the code do not start OnSelectionChanged.
    tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        if (!filling)
            OnSelectionChanged();
        event.Skip(); // the tree's readers are told too
    });
    changeServiceButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChangeService(); });
    applyButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); });
    dhcpButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEnableDhcp(); });
    jumboBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnJumbo(); });
    // An edit to either address field marks the address as changed for OnApply.
    for (IpAddressCtrl* field : {ipCtrl, maskCtrl})
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            applyButton->Enable();
            ipChanged = true;
        });
    filterCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        applyButton->Enable();
        filterChanged = true;
    });
    Bind(wxEVT_BUTTON, &NetworkConfigDlg::OnOk, this, wxID_OK);
}

// The timer is stopped so no tick reaches a dialog that is being destroyed.
NetworkConfigDlg::~NetworkConfigDlg() {
    timer.Stop();
}

void NetworkConfigDlg::BuildControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    tree = new wxTreeCtrl(this, 1083, wxDefaultPosition, wxSize(statusWidth, 170),
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
    tree->AssignImageList(makeTreeImages());
    top->Add(tree, 0, wxEXPAND | wxALL, 8);

    statusText = new wxStaticText(this, 1181, wxString(), wxDefaultPosition, wxSize(statusWidth, -1));
    // Room for three lines of status text.
    statusText->SetMinSize(wxSize(statusWidth, 3 * statusText->GetCharHeight()));
    top->Add(statusText, 0, wxLEFT | wxRIGHT, 8);
    statusCode = new wxStaticText(this, 1182, ResourceText(ids::CaptionStatus));
    // statusCode keeps the status code as its label but is never shown.
    statusCode->Hide();

    hint = new wxStaticText(this, 1193, ResourceText(ids::CaptionChooseAdapter));
    hint->SetForegroundColour(wxColour(230, 0, 0));
    top->Add(hint, 0, wxALL, 8);

    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    macLabel = new wxStaticText(this, 1191, ResourceText(ids::CaptionMacAddress));
    macText = new wxTextCtrl(this, 1192, wxString(), wxDefaultPosition, wxSize(220, -1), wxTE_READONLY);
    ipLabel = new wxStaticText(this, 1186, ResourceText(ids::CaptionIpAddress));
    ipCtrl = new IpAddressCtrl(this, 1183, wxDefaultPosition, wxSize(140, -1));
    maskLabel = new wxStaticText(this, 1187, ResourceText(ids::CaptionIpSubnetmask));
    maskCtrl = new IpAddressCtrl(this, 1184, wxDefaultPosition, wxSize(140, -1));
    ipWarning = new wxStaticBitmap(this, 1349, warningPicture());
    maskWarning = new wxStaticBitmap(this, 1350, warningPicture());
    filterLabel = new wxStaticText(this, 1138, ResourceText(ids::PacketFilter));
    filterCombo = new wxChoice(this, 1032);
    // The choice index is the packet filter value itself: ShowBinding selects the value read from
    // the record, and OnApply writes the selected index.
    for (unsigned id : {184u, 185u, 186u})
        filterCombo->Append(ResourceText(id));
    const wxSizerFlags labelFlags = wxSizerFlags().CentreVertical();
    // An address field with its warning picture beside it (the picture keeps its place hidden).
    auto withWarning = [](wxWindow* field, wxWindow* warning) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(field);
        row->Add(warning, wxSizerFlags().CentreVertical().Border(wxLEFT, 6).ReserveSpaceEvenIfHidden());
        return row;
    };
    grid->Add(macLabel, labelFlags);
    grid->Add(macText);
    grid->Add(ipLabel, labelFlags);
    grid->Add(withWarning(ipCtrl, ipWarning));
    grid->Add(maskLabel, labelFlags);
    grid->Add(withWarning(maskCtrl, maskWarning));
    grid->Add(filterLabel, labelFlags);
    grid->Add(filterCombo);
    top->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    SetAccessibleLabel(macLabel, macText);
    SetAccessibleLabel(ipLabel, ipCtrl);
    SetAccessibleLabel(maskLabel, maskCtrl);
    SetAccessibleLabel(filterLabel, filterCombo);
    // The tree has the focus as the dialog opens: a reader announces it by this name, then reads
    // its service and adapters as rows.
    ExposeAccessibleRows(tree, ResourceText(ids::NetworkAdapters));

    dhcpText = new wxStaticText(this, 1190, ResourceText(ids::CaptionDhcpEnabled));
    top->Add(dhcpText, 0, wxALL, 8);
    jumboBox = new wxCheckBox(this, 1252, ResourceText(ids::CaptionJumboPackets));
    top->Add(jumboBox, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    changeServiceButton = new wxButton(this, 1104, ResourceText(ids::CaptionChangeService));
    applyButton = new wxButton(this, 1125, ResourceText(ids::CaptionApplyChanges));
    dhcpButton = new wxButton(this, 1175, ResourceText(ids::CaptionEnableDhcp));
    actions->Add(changeServiceButton, 0, wxRIGHT, 8);
    actions->Add(applyButton, 0, wxRIGHT, 8);
    actions->Add(dhcpButton);
    top->Add(actions, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);

    top->AddStretchSpacer();
    auto* closing = new wxStdDialogButtonSizer();
    closing->AddButton(new wxButton(this, wxID_OK, wxT("OK")));
    closing->AddButton(new wxButton(this, wxID_CANCEL, ResourceText(ids::CaptionCancel)));
    closing->Realize();
    top->Add(closing, 0, wxEXPAND | wxALL, 8);

    // The packet filter and the DHCP button are hidden in this dialog; the warnings until needed.
    for (wxWindow* w :
         std::initializer_list<wxWindow*>{filterLabel, filterCombo, dhcpButton, ipWarning, maskWarning})
        w->Hide();
    SetSizerAndFit(top);
    TieOwnLabels(this);
    // The size fitted with the hidden controls becomes the minimum size.
    SetMinSize(GetSize());
    applyButton->Disable();
    CentreOnParent();
}

void NetworkConfigDlg::OnInitDialog(wxInitDialogEvent& event) {
    // Skip comes first so the default init handling still runs. The initialised flag makes a later
    // init event do nothing.
    event.Skip();
    if (initialised)
        return;
    initialised = true;
    {
        BusyScope scope(busy);
        FillServiceTree();
    }
    ipChanged = filterChanged = false;
    ipWarningHidden = maskWarningHidden = false;
    // When FillServiceTree has found no service, closing is set and the timer is not started.
    if (!closing) {
        pnpDeviceId.reset();
        timer.Start(500);
    }
}

void NetworkConfigDlg::ShowMessage(unsigned id, long style) {
    wxMessageBox(ResourceText(id), ResourceText(ids::AppTitle), wxOK | style, this);
}

int NetworkConfigDlg::Ask(unsigned id, long style) {
    return wxMessageBox(ResourceText(id), ResourceText(ids::AppTitle), style, this);
}

void NetworkConfigDlg::CloseForMissingService() {
    // Only the first call schedules the close.
    if (closing)
        return;
    closing = true;
    timer.Stop();
    // Closing from inside the start-up handler would end the modal loop before it runs.
    CallAfter([this] {
        if (IsModal())
            EndModal(wxID_OK);
        else
            Hide();
        // The message box has no parent, because it is shown after the dialog has ended or been
        // hidden.
        SetReturnCode(wxID_OK);
        wxMessageBox(ResourceText(ids::ServiceNotInstalled), ResourceText(ids::AppTitle),
                     wxOK | wxICON_EXCLAMATION);
    });
}

void NetworkConfigDlg::FillServiceTree() {
    const win::NetConfiguration configuration = win::ReadNetConfiguration();
    const win::NetServiceComponent* service =
        configuration.serviceByDisplayName(LoadResourceString(ServiceNameId));
    if (!service) {
        CloseForMissingService();
        return;
    }
    filling = true;
    tree->Freeze();
    // Deleting the items also frees their TokenData.
    tree->DeleteAllItems();
    const wxTreeItemId root = tree->AddRoot(ToWx(service->displayName), ImageService, ImageService);
    int enabled = 0;
    for (const win::NetBindingPath& path : service->paths) {
        const win::NetAdapterComponent* adapter = configuration.adapter(path.lowerBindName);
        // Bindings whose adapter is not in the configuration, or is not found by adapterNamed, are
        // left out of the tree and out of the count.
        if (!adapter || !win::adapterNamed(win::toUtf8(adapter->bindName)))
            continue;
        const int image = path.enabled ? ImageBindingEnabled : ImageBindingDisabled;
        tree->AppendItem(root, ToWx(adapter->displayName), image, image, new TokenData(path.token));
        if (path.enabled)
            ++enabled;
    }
    tree->ExpandAll();
    tree->Thaw();
    tree->Update();
    filling = false;

    // The status comes from the number of enabled bindings that were listed. A code of "1" turns
    // the text red.
    const ServiceStatus status = BindingStatus(enabled);
    statusText->SetLabel(ToWx(status.text));
    statusText->Wrap(statusWidth);
    statusText->SetForegroundColour(status.code == u"1" ? wxColour(230, 0, 0) : *wxBLACK);
    statusCode->SetLabel(ToWx(status.code));
    statusText->Refresh();
    // Reselecting the stored token keeps the same adapter on show after each refill.
    SelectAdapterByToken();
}

void NetworkConfigDlg::SelectAdapterByToken() {
    // The token is read from the fixed bindingToken buffer, up to 255 characters.
    const std::u16string token = WideField(bindingToken, 255);
    wxTreeItemId found;
    // Depth first: the first child, then its siblings.
    std::vector<wxTreeItemId> pending;
    if (tree->GetRootItem().IsOk())
        pending.push_back(tree->GetRootItem());
    while (!pending.empty() && !found.IsOk()) {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        auto* data = static_cast<TokenData*>(tree->GetItemData(item));
        // An empty token never matches, so nothing is selected before a binding has been shown.
        if (data && !token.empty() && data->token == token) {
            found = item;
            break;
        }
        std::vector<wxTreeItemId> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    // With no match, the adapter controls are hidden and pnpDeviceId is cleared, so CheckAddresses
    // stops reading the registry.
    if (!found.IsOk()) {
        pnpDeviceId.reset();
        HideAdapterControls();
        return;
    }
    // The selection is made with filling set and ShowBinding is called directly with readJumbo
    // false, so a refill does not change the jumbo box.
    filling = true;
    tree->SelectItem(found);
    filling = false;
    tree->SetFocus();
    // The values CheckAddresses compares against are reset for the newly shown adapter.
    lastIp = lastMask = u"-2";
    lastIndex = -2;
    BusyScope scope(busy);
    ShowBinding(token, false);
}

void NetworkConfigDlg::OnSelectionChanged() {
    // A selection by the user reads the jumbo setting from the adapter, unlike a reselection after
    // a refill.
    lastIp = lastMask = u"-2";
    lastIndex = -2;
    BusyScope scope(busy);
    pnpDeviceId.reset();
    const wxTreeItemId item = tree->GetSelection();
    auto* data = item.IsOk() ? static_cast<TokenData*>(tree->GetItemData(item)) : nullptr;
    if (!data) {
        HideAdapterControls();
        return;
    }
    ShowBinding(data->token, true);
}

// The configuration is read again on each call. Returns false when the service or the token is
// missing. pnpId is left empty when the binding's adapter is not in the configuration.
bool NetworkConfigDlg::FindBindingPath(const std::u16string& token, bool& enabled,
                                       std::u16string& pnpId) const {
    const win::NetConfiguration configuration = win::ReadNetConfiguration();
    const win::NetServiceComponent* service =
        configuration.serviceByDisplayName(LoadResourceString(ServiceNameId));
    if (!service)
        return false;
    for (const win::NetBindingPath& path : service->paths)
        if (path.token == token) {
            enabled = path.enabled;
            const win::NetAdapterComponent* adapter = configuration.adapter(path.lowerBindName);
            pnpId = adapter ? adapter->pnpDeviceId : std::u16string();
            return true;
        }
    return false;
}

void NetworkConfigDlg::ShowBinding(const std::u16string& token, bool readJumbo) {
    bool enabled = false;
    std::u16string pnpId;
    if (!FindBindingPath(token, enabled, pnpId)) {
        HideAdapterControls();
        return;
    }
    // The token is copied into the fixed buffer that SelectAdapterByToken reads after the next
    // refill.
    CopyBindingToken(bindingToken, std::size(bindingToken), token);
    ShowAdapterControls();
    AdapterRegistryInfo info;
    const bool registryRead = ReadAdapterRegistry(pnpId, info);
    // The index is -1 when the registry could not be read, and the MAC and record are then not
    // read.
    adapterIndex = registryRead ? info.index : -1;
    pnpDeviceId = pnpId;
    std::u16string mac;
    if (registryRead && adapterIndex >= 0 && win::QueryAdapterMacAddress(adapterIndex, mac)) {
        if (const auto bytes = ParseColonMac(mac))
            std::memcpy(adapterMac, bytes->data(), 6);
        filterCombo->Hide();
        filterLabel->Hide();
        // The configuration record is read only for an enabled binding. The packet filter is a
        // 16-bit value at byte 56 and the jumbo setting a 32-bit value at byte 84.
        if (enabled) {
            uint8_t record[ZK_ADAPTER_CFG_SIZE] = {};
            if (ZekoApi::zk_AccessAdapterCfgByMAC(adapterMac, ZK_ADAPTER_GET, ZK_ADAPTER_CFG_RECORD, record,
                                                  sizeof record) == ZK_SUCCESS) {
                packetFilter = u16At(record, 56);
                // A filter value outside the choice's entries leaves the selection as it was.
                if (packetFilter < int(filterCombo->GetCount()))
                    filterCombo->SetSelection(packetFilter);
                if (readJumbo)
                    jumboBox->SetValue(JumboChecked(u32At(record, 84)));
            }
        }
        macText->ChangeValue(ToWx(MacDisplayText(mac)));
        // A registry text that is no address shows as 0.0.0.0.
        if (!ipCtrl->SetAddressText(ToWx(info.addresses.ip)))
            ipCtrl->SetAddress(0);
        if (!maskCtrl->SetAddressText(ToWx(info.addresses.mask)))
            maskCtrl->SetAddress(0);
        dhcpText->SetLabel(
            ResourceText(info.addresses.dhcp ? ids::AdapterDhcpEnabled : ids::AdapterDhcpDisabled));
        // The DHCP button is enabled only while DHCP is off.
        dhcpButton->Enable(!info.addresses.dhcp);
    } else {
        // Nothing of the previous adapter may stay on show or be changed through this one.
        std::memset(adapterMac, 0, sizeof adapterMac);
        macText->ChangeValue(wxString());
        ipCtrl->SetAddress(0);
        maskCtrl->SetAddress(0);
    }
    // The button is labelled with the opposite of the binding's current state.
    changeServiceButton->SetLabel(ResourceText(enabled ? ids::DisableService : ids::EnableService));
    Layout();
}

void NetworkConfigDlg::HideAdapterControls() {
    hint->Show();
    for (wxWindow* w : std::initializer_list<wxWindow*>{macLabel, ipLabel, maskLabel, macText, ipCtrl,
                                                        maskCtrl, dhcpText, changeServiceButton, applyButton,
                                                        filterLabel, filterCombo, dhcpButton, jumboBox})
        w->Hide();
    Layout();
}

void NetworkConfigDlg::ShowAdapterControls() {
    hint->Hide();
    for (wxWindow* w :
         std::initializer_list<wxWindow*>{applyButton, changeServiceButton, macLabel, ipLabel, maskLabel,
                                          macText, ipCtrl, maskCtrl, dhcpText, jumboBox})
        w->Show();
    Layout();
}

bool NetworkConfigDlg::SetBindingEnabled(const std::u16string& token, bool enable) {
    win::NetConfigWriteLock lock;
    std::u16string holder;
    // The lock is refused when another holder has it or when it cannot be acquired within
    // writeLockTimeoutMs. If the first check left the holder's name empty, it is asked for again
    // before the message is shown.
    if (lock.IsWriteLocked(&holder) || !lock.Acquire(writeLockTimeoutMs, std::u16string())) {
        if (holder.empty())
            lock.IsWriteLocked(&holder);
        wxMessageBox(ResourceText(ids::PropertyControlledBy) + wxT("\n\n\"") + ToWx(holder) + wxT("\""),
                     ResourceText(ids::AppTitle), wxOK, this);
        return false;
    }
    // The change is made under the lock that was just acquired.
    return win::SetBindingPathEnabled(lock, token, enable);
}

void NetworkConfigDlg::OnChangeService() {
    BusyScope scope(busy);
    const wxTreeItemId item = tree->GetSelection();
    auto* data = item.IsOk() ? static_cast<TokenData*>(tree->GetItemData(item)) : nullptr;
    bool enabled = false;
    std::u16string pnpId;
    if (data && FindBindingPath(data->token, enabled, pnpId))
        SetBindingEnabled(data->token, !enabled);
    FillServiceTree();
}

void NetworkConfigDlg::OnApply() {
    // An adapter whose MAC is used by a listed Ethernet camera is not changed; the tree is only
    // refilled.
    if (IsAdapterInUseByCamera(adapterMac, ethCameras)) {
        ShowMessage(ids::AdapterInUse, wxICON_ERROR);
        BusyScope scope(busy);
        FillServiceTree();
        return;
    }
    if (ipChanged && Ask(ids::AssignStaticQuestion, wxYES_NO | wxICON_QUESTION) == wxYES) {
        int result;
        {
            BusyScope scope(busy);
            // Each address text is cut to at most 19 characters before it is passed on.
            result = win::EnableStaticAddress(adapterIndex, FromWx(ipCtrl->GetValue().Left(19)),
                                              FromWx(maskCtrl->GetValue().Left(19)));
        }
        if (result == win::TCPIP_SUCCESS) {
            // After a successful address change, the button is disabled and the changed flag is
            // cleared, so the address is not asked about again.
            ZekoApi::zk_FetchTCPIP_Setup();
            applyButton->Disable();
            ipChanged = false;
            ShowMessage(ids::AdapterAddressChanged, wxICON_INFORMATION);
        } else if (result == win::TCPIP_ADDRESS_CONFLICT) {
            ShowMessage(ids::AdapterAddressConflict, wxICON_EXCLAMATION);
        } else {
            ShowMessage(ids::AdapterAddressNotChanged, wxICON_ERROR);
        }
    }
    const int selection = filterCombo->GetSelection();
    // The filter is sent only when it was edited and differs from the value last read or set.
    if (filterChanged && selection != packetFilter) {
        uint32_t value = uint32_t(selection);
        if (ZekoApi::zk_AccessAdapterCfgByMAC(adapterMac, ZK_ADAPTER_SET, ZK_ADAPTER_CFG_PACKET_FILTER,
                                              &value, sizeof value) != ZK_SUCCESS) {
            ShowMessage(ids::PacketFilterNotChanged, wxICON_ERROR);
        } else {
            ZekoApi::zk_FetchTCPIP_Setup();
            applyButton->Disable();
            filterChanged = false;
            packetFilter = selection;
            ShowMessage(ids::PacketFilterChanged, wxICON_INFORMATION);
        }
    }
    // The tree is refilled whatever the outcome, so the controls show the adapter as it is now.
    BusyScope scope(busy);
    FillServiceTree();
}

void NetworkConfigDlg::OnEnableDhcp() {
    if (Ask(ids::EnableDhcpQuestion, wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    BusyScope scope(busy);
    // When enabling DHCP fails, the dialog returns without refilling.
    if (win::EnableDhcp(adapterIndex) != win::TCPIP_SUCCESS) {
        ShowMessage(ids::DhcpNotEnabled, wxICON_ERROR);
        return;
    }
    FillServiceTree();
    ShowMessage(ids::DhcpEnabledDone, wxICON_INFORMATION);
    ZekoApi::zk_FetchTCPIP_Setup();
}

void NetworkConfigDlg::OnJumbo() {
    const bool checked = jumboBox->GetValue();
    // Before jumbo packets are switched on, the user is asked to confirm when the adapter's packet
    // size is below JumboAdapterPacketSize. Cancel unticks the box and sends nothing. If the size
    // cannot be read, nothing is asked.
    if (checked) {
        uint64_t packetSize = 0;
        if (ZekoApi::zk_AccessAdapterCfgByMAC(adapterMac, ZK_ADAPTER_GET, ZK_ADAPTER_CFG_PACKET_SIZE,
                                              &packetSize, sizeof packetSize) == ZK_SUCCESS &&
            packetSize < JumboAdapterPacketSize &&
            Ask(ids::AdapterNeedsJumboPackets, wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_EXCLAMATION) !=
                wxOK) {
            jumboBox->SetValue(false);
            return;
        }
    }
    uint32_t maxPacket = checked ? JumboMaxPacket : NormalMaxPacket;
    // A set that fails leaves the adapter as it was, and so the box.
    if (ZekoApi::zk_AccessAdapterCfgByMAC(adapterMac, ZK_ADAPTER_SET, ZK_ADAPTER_CFG_MAX_PACKET, &maxPacket,
                                          sizeof maxPacket) != ZK_SUCCESS)
        jumboBox->SetValue(!checked);
}

// The picture's visibility is set on every call, but the dialog is refreshed only when it changes.
// Example: with hidden false and show false, hidden becomes true and one refresh follows.
void NetworkConfigDlg::ShowWarning(wxStaticBitmap* picture, bool show, bool& hidden) {
    picture->Show(show);
    if (show == hidden) {
        hidden = !show;
        Refresh();
    }
}

void NetworkConfigDlg::CheckAddresses() {
    // With no adapter on show, both warnings are turned off.
    if (!ipCtrl->IsShown() || !maskCtrl->IsShown()) {
        ShowWarning(ipWarning, false, ipWarningHidden);
        ShowWarning(maskWarning, false, maskWarningHidden);
        return;
    }
    // No adapter is being followed, so there is nothing to read.
    if (!pnpDeviceId)
        return;
    AdapterRegistryInfo info;
    if (!ReadAdapterRegistry(*pnpDeviceId, info))
        return;
    // When AddressesAppeared reports a change from the last values, the selected binding is
    // reloaded into the controls.
    if (AddressesAppeared(lastIp, lastMask, info.addresses.ip, info.addresses.mask)) {
        OnSelectionChanged();
        ZekoApi::zk_FetchTCPIP_Setup();
    }
    ShowWarning(ipWarning, IpWarning(info.addresses.ip), ipWarningHidden);
    ShowWarning(maskWarning, MaskWarning(info.addresses.mask), maskWarningHidden);
    // Kept for the next tick's comparison.
    lastIp = info.addresses.ip;
    lastMask = info.addresses.mask;
    lastIndex = info.index;
}

void NetworkConfigDlg::OnOk(wxCommandEvent&) {
    // A close is already scheduled, so OK does nothing.
    if (closing)
        return;
    if (applyButton->IsEnabled())
        OnApply();
    // OnApply's refill may have found the service gone and scheduled a close, which then takes
    // over.
    if (closing)
        return;
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
    SetReturnCode(wxID_OK);
}
