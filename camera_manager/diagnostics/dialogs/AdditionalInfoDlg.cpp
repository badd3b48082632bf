/*
 * Builds and runs the modal "general information" dialog, which lists driver and Direct3D DLL
 * versions, a tree of USB host controllers and network adapters, and can check a server for newer
 * versions. DoModal creates the window on its stack, points dialog_ at it while it is shown and
 * fills it in OnInitDialog. The update check runs on worker_ and posts its result back to the
 * dialog's event queue. FinishUpdateCheck then hands that result to ApplyUpdateList through a
 * DialogUi, which writes the Update column and colours rows from drivers_ and direct3d_. Those
 * vectors hold one entry per list row, in the same order as the rows.
 */
#include "camera_manager/diagnostics/dialogs/AdditionalInfoDlg.h"

#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/records/ManagerStartup.h"
#include "camera_manager/diagnostics/records/GeneralInformation.h"
#include "camera_manager/res/StringIds.h"
#include "platform/common/AccessibleControls.h"
#include "platform/common/DesktopClose.h"
#include "platform/win/Adapters.h"
#include "platform/win/System.h"
#include "platform/win/WideText.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

namespace {

// Window id of the red or green USB 2.0 status line below the tree.
constexpr int statusLineId = 1136;

// Colours of the Version and Update cells by marker; the list colours the whole row until the
// cell-colouring list control takes over.
void colourRow(wxListCtrl* list, long row, const std::u16string& marker) {
    // Any marker other than "0" to "3", including the "-1" that every row starts with, leaves the
    // row black on white.
    wxColour back = *wxWHITE, fore = *wxBLACK;
    if (marker == u"0")
        back = wxColour(0, 255, 0);
    else if (marker == u"1")
        back = wxColour(255, 255, 0);
    else if (marker == u"2")
        back = wxColour(255, 0, 0), fore = *wxWHITE;
    else if (marker == u"3")
        back = wxColour(100, 100, 100), fore = *wxWHITE;
    // Both colours are always set, so a row whose marker changes back to "-1" loses its earlier
    // colouring.
    list->SetItemBackgroundColour(row, back);
    list->SetItemTextColour(row, fore);
}

// Adapts the UpdateCheckUi callbacks to message boxes owned by the dialog window and routes the
// page and refresh requests back to the dialog.
class DialogUi : public UpdateCheckUi {
public:
    DialogUi(wxWindow* owner, AdditionalInfoDlg& dialog, std::function<void()> refresh)
        : owner_(owner), dialog_(dialog), refresh_(std::move(refresh)) {}
    // Looks up the resource text and sends it through ShowText, so both paths share one icon
    // mapping.
    void ShowMessage(unsigned id, Icon icon) override { ShowText(FromWx(ResourceText(id)), icon); }
    void ShowText(const std::u16string& text, Icon icon) override {
        wxMessageBox(ToWx(text), ResourceText(ids::AppTitle),
                     wxOK | (icon == Icon::Error     ? wxICON_ERROR
                             : icon == Icon::Warning ? wxICON_WARNING
                                                     : wxICON_INFORMATION),
                     owner_);
    }
    // Only an explicit Yes counts as agreement; closing the box reads as No.
    bool AskYesNo(unsigned id) override {
        return wxMessageBox(ResourceText(id), ResourceText(ids::AppTitle), wxYES_NO | wxICON_QUESTION,
                            owner_) == wxYES;
    }
    void OpenSetupPage() override { dialog_.OpenSetupPage(); }
    // The callback is supplied by FinishUpdateCheck and repaints the Update column and row colours
    // from the version models.
    void RefreshLists() override { refresh_(); }

private:
    wxWindow* owner_;
    AdditionalInfoDlg& dialog_;
    std::function<void()> refresh_;
};

// The five visible columns. The row's marker ("-1", "0" to "3") stays with the dialog's rows: a
// list column of width 0 still shows its rule and a dot of clipped text.
wxListCtrl* makeList(wxWindow* parent, int id, const int widths[5]) {
    auto* list = new wxListCtrl(parent, id, wxDefaultPosition, wxSize(-1, 150),
                                wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    const unsigned headings[5] = {ids::DriverDesignation, ids::Description, ids::Location, ids::VersionLabel,
                                  ids::Update};
    for (int column = 0; column < 5; ++column)
        list->InsertColumn(column, ResourceText(headings[column]), wxLIST_FORMAT_LEFT, widths[column]);
    return list;
}

} // namespace

int AdditionalInfoDlg::DoModal() {
    // The window lives on this stack frame, so dialog_ is valid only until DoModal returns.
    wxDialog dialog(parent_, IDD, ResourceText(ids::CaptionGeneralInformationTitle), wxDefaultPosition,
                    wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // Must be set before OnInitDialog, which builds every control on *dialog_.
    dialog_ = &dialog;
    OnInitDialog();
    // A program that the desktop ends stops a running check first, whose partial download then
    // goes as it does with every stopped check.
    const DesktopClose::BeforeLeaving stopped([this] {
        if (!IsCheckingUpdates())
            return;
        checking_->cancel();
        worker_.join();
    });
    int result = dialog.ShowModal();
    // Closing stops a check still waiting for its server; its result, if queued, goes with the window.
    CancelUpdateCheck();
    // Cleared so that CheckForUpdates and EndUpdateCheck stop touching the destroyed window.
    dialog_ = nullptr;
    return result;
}

void AdditionalInfoDlg::OnInitDialog() {
    wxDialog& d = *dialog_;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Holds the program version string that is appended to the version caption.
    WCHAR version[20] = {};
    GetProgramVersionString(version, sizeof version);
    sizer->Add(new wxStaticText(&d, 1339, ResourceText(ids::CaptionProgramVersion) + ToWx(version)), 0, wxALL,
               6);

    // Fixed control ids such as 1283 and 1126 keep the template's ids; the check button's 1104 is
    // looked up again by CheckForUpdates and EndUpdateCheck.
    sizer->Add(new wxStaticText(&d, 1283, ResourceText(ids::CaptionDriversAndInterfaces)), 0, wxLEFT | wxTOP,
               6);
    const int driverWidths[5] = {145, 245, 195, 110, 75};
    driverList_ = makeList(&d, 1126, driverWidths);
    ExposeAccessibleRows(driverList_, ResourceText(ids::CaptionDriversAndInterfaces));
    driverList_->SetMinSize(wxSize(780, 260));
    sizer->Add(driverList_, 1, wxEXPAND | wxALL, 6);
    sizer->Add(new wxStaticText(&d, 1284, ResourceText(ids::CaptionDirect3DDlls)), 0, wxLEFT, 6);
    const int d3dWidths[5] = {145, 160, 205, 125, 125};
    direct3dList_ = makeList(&d, 1282, d3dWidths);
    ExposeAccessibleRows(direct3dList_, ResourceText(ids::CaptionDirect3DDlls));
    direct3dList_->SetMinSize(wxSize(780, 70));
    sizer->Add(direct3dList_, 0, wxEXPAND | wxALL, 6);
    sizer->Add(new wxStaticText(&d, 1285, ResourceText(ids::CaptionControllersAndAdapters)), 0, wxLEFT, 6);
    tree_ =
        new wxTreeCtrl(&d, 1083, wxDefaultPosition, wxSize(780, 170), wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    ExposeAccessibleRows(tree_, ResourceText(ids::CaptionControllersAndAdapters));
    tree_->AddRoot(wxString());
    sizer->Add(tree_, 1, wxEXPAND | wxALL, 6);
    // Starts as the red "no USB 2.0 controller" message; FillTree turns it green only when it
    // finds a USB 2.0 controller.
    status_ = new wxStaticText(&d, statusLineId, ResourceText(ids::CaptionNoUsb2Controller));
    status_->SetForegroundColour(wxColour(200, 0, 0));
    status_->SetFont(wxFont(wxFontInfo(12).FaceName("Tahoma")));
    sizer->Add(status_, 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* check = new wxButton(&d, 1104, ResourceText(ids::CaptionCheckUpdates));
    // The button keeps room for "Cancel", which it reads while a check runs.
    check->SetMinSize(
        wxSize(std::max(check->GetBestSize().x,
                        check->GetSizeFromTextSize(check->GetTextExtent(ResourceText(ids::CaptionCancel))).x),
               -1));
    auto* download = new wxButton(&d, 1125, ResourceText(ids::CaptionDownloadUpdates));
    // Without an update list there is no server to take the setups from.
    download->Enable(!SetupPageUrl().empty());
    buttons->Add(check, 0, wxRIGHT, 6);
    buttons->Add(download, 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(&d, wxID_OK, ResourceText(ids::CaptionClose)));
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    // One button both starts and stops a check, depending on whether a check is running.
    check->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (IsCheckingUpdates())
            CancelUpdateCheck();
        else
            CheckForUpdates();
    });
    download->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenSetupPage(); });

    WCHAR windows[261] = {};
    // A return of 0 means failure, and 261 or more means the buffer was too short; in either case
    // the row builders get an empty directory.
    UINT length = GetWindowsDirectoryW(windows, 261);
    const std::u16string w = length > 0 && length < 261 ? win::fromBuffer(windows) : std::u16string();
    std::vector<InfoRow> driverRows = BuildDriverRows(w, ProcessEnvironment);
    std::vector<InfoRow> d3dRows = BuildDirect3DRows(w);
    drivers_.clear();
    direct3d_.clear();
    // Both lists are filled the same way; each row also gets a model entry at the same index,
    // which the refresh callback in FinishUpdateCheck relies on.
    for (wxListCtrl* list : {driverList_, direct3dList_}) {
        const std::vector<InfoRow>& rows = list == driverList_ ? driverRows : d3dRows;
        std::vector<VersionRow>& model = list == driverList_ ? drivers_ : direct3d_;
        for (const InfoRow& row : rows) {
            long item = list->InsertItem(list->GetItemCount(), ToWx(row.file));
            list->SetItem(item, 1, ToWx(row.description));
            list->SetItem(item, 2, ToWx(row.location));
            list->SetItem(item, 3, ToWx(row.version));
            // Fills the model entry with the row's version, an empty update text and marker "-1"
            // (uncoloured) until a check sets them.
            model.push_back({row.version, u"", u"-1"});
        }
    }
    // When USB 2.0 support is missing, the tree stays empty and the red status text remains.
    if (!IsUsb2SupportMissing(SystemOsVersion(), ReadUsb2Hotfix)) {
        FillTree();
        FillNetworkAdapterTree();
    }
    d.SetSizerAndFit(sizer);
    d.CentreOnParent();
}

// Adds one group for each non-empty USB generation under the hidden root and switches the status
// line to green when USB 2.0 controllers exist.
void AdditionalInfoDlg::FillTree() {
    const wxTreeItemId root = tree_->GetRootItem();
    const UsbControllerLists lists = FillUsbHostControllerLists();
    const std::pair<unsigned, const std::vector<std::u16string>*> groups[] = {
        {ids::Usb10Controllers, &lists.usb10},
        {ids::Usb11Controllers, &lists.usb11},
        {ids::Usb20Controllers, &lists.usb20},
        {ids::Usb30Controllers, &lists.usb30}};
    for (const auto& [title, names] : groups) {
        if (names->empty())
            continue;
        wxTreeItemId group = tree_->AppendItem(root, ResourceText(title));
        // Group titles are bold only while languageIndex_ is below 9.
        tree_->SetItemBold(group, languageIndex_ < 9);
        for (const std::u16string& name : *names)
            tree_->AppendItem(group, ToWx(name));
        // Only the USB 2.0 group opens expanded, as it matters for the status line.
        if (names == &lists.usb20)
            tree_->Expand(group);
    }
    wxTreeItemIdValue cookie;
    // Runs before FillNetworkAdapterTree adds its node, so an empty root here means no controller
    // group of any generation was added.
    if (!tree_->GetFirstChild(root, cookie).IsOk())
        tree_->AppendItem(root, ResourceText(ids::NoUsbControllers));
    if (!lists.usb20.empty()) {
        status_->SetLabel(ResourceText(ids::Usb20ControllerFound));
        status_->SetForegroundColour(wxColour(0, 128, 0));
    }
}

// Adds one expanded "network adapters" node with a child per adapter, each holding its MAC, IP
// address, subnet mask and DHCP state.
void AdditionalInfoDlg::FillNetworkAdapterTree() {
    wxTreeItemId top = tree_->AppendItem(tree_->GetRootItem(), ResourceText(ids::NetworkAdapters));
    tree_->SetItemBold(top, languageIndex_ < 9);
    for (const win::AdapterRecord& adapter : win::systemAdapters()) {
        wxTreeItemId item =
            tree_->AppendItem(top, ToWx(AdapterDisplayName(win::fromUtf8(adapter.description))));
        // The six MAC bytes are printed as two-digit upper-case hex joined by hyphens, for example
        // 00-1A-2B-3C-4D-5E.
        tree_->AppendItem(item, wxString::Format("%s:  %02X-%02X-%02X-%02X-%02X-%02X",
                                                 ResourceText(ids::AdapterMacAddress), adapter.mac[0],
                                                 adapter.mac[1], adapter.mac[2], adapter.mac[3],
                                                 adapter.mac[4], adapter.mac[5]));
        tree_->AppendItem(item, ResourceText(ids::AdapterIpAddress) + ":  " + wxString(adapter.ipAddress));
        tree_->AppendItem(item, ResourceText(ids::AdapterIpSubnetmask) + ":  " + wxString(adapter.ipMask));
        tree_->AppendItem(item, ResourceText(ids::DhcpEnabledPrefix) +
                                    ResourceText(adapter.dhcpEnabled ? ids::Yes : ids::No));
    }
    tree_->Expand(top);
}

// Starts the update-list download on worker_ and relabels the check button "Cancel"; does nothing
// while a check runs or when no dialog is shown.
void AdditionalInfoDlg::CheckForUpdates() {
    if (IsCheckingUpdates() || !dialog_)
        return;
    // A fresh token per check lets a late result from an earlier, cancelled check be told apart
    // from the current one.
    checking_ = std::make_shared<DownloadCancel>();
    // Balanced by the wxEndBusyCursor in EndUpdateCheck, which every path that ends a check goes
    // through.
    wxBeginBusyCursor();
    dialog_->FindWindow(1104)->SetLabel(ResourceText(ids::CaptionCancel));
    // The worker touches no window: it hands its result to the dialog's event queue, which
    // discards it should the dialog be gone first.
    wxDialog* dialog = dialog_;
    // The lambda holds its own copy of the token, so the token stays alive after EndUpdateCheck
    // resets checking_.
    worker_ = std::thread([this, dialog, cancel = checking_] {
        DownloadResult download = DownloadUpdateList(cancel.get());
        if (!cancel->cancelled())
            dialog->CallAfter([this, download, cancel] {
                if (checking_ == cancel) // not a check cancelled after it queued this
                    FinishUpdateCheck(download);
            });
    });
}

// Cancels the running check's token, then waits for the worker and restores the dialog's idle
// state.
void AdditionalInfoDlg::CancelUpdateCheck() {
    if (!IsCheckingUpdates())
        return;
    checking_->cancel();
    EndUpdateCheck();
}

// Joins the worker first, so no thread outlives the check, then resets the token, cursor and
// button label.
void AdditionalInfoDlg::EndUpdateCheck() {
    if (worker_.joinable())
        worker_.join();
    checking_.reset();
    wxEndBusyCursor();
    if (dialog_)
        dialog_->FindWindow(1104)->SetLabel(ResourceText(ids::CaptionCheckUpdates));
}

// Runs on the GUI thread from the worker's queued call; the worker has already posted it, so the
// join in EndUpdateCheck finishes quickly.
void AdditionalInfoDlg::FinishUpdateCheck(const DownloadResult& download) {
    EndUpdateCheck();
    // The refresh writes column 4 and the colour of each row by index, so drivers_ and direct3d_
    // must still line up with the rows added in OnInitDialog.
    DialogUi ui(dialog_, *this, [this] {
        for (wxListCtrl* list : {driverList_, direct3dList_}) {
            const std::vector<VersionRow>& rows = list == driverList_ ? drivers_ : direct3d_;
            for (long row = 0; row < static_cast<long>(rows.size()); ++row) {
                list->SetItem(row, 4, ToWx(rows[row].update));
                colourRow(list, row, rows[row].marker);
            }
            list->Refresh(true);
        }
    });
    ApplyUpdateList(download, drivers_, direct3d_, ui);
}

// Opens the setup page in the default browser, doing nothing when no page is known.
void AdditionalInfoDlg::OpenSetupPage() {
    const std::string page = SetupPageUrl();
    if (!page.empty())
        wxLaunchDefaultBrowser(page);
}
