/*
 * Runs the host's two support-file commands: saving a new support file and opening an existing one
 * for viewing. Both run under a RefreshPause. Saving gathers content from both camera lists,
 * builds and scrambles the text, and writes it over any file of the same name. Opening reads the
 * file and sorts it into text, binary or foreign form. A readable file goes to a
 * ShowSupportFileDlg; every other outcome ends in a message box.
 */
#include "camera_manager/diagnostics/dialogs/SupportFileCommands.h"

#include "camera_manager/core/controls/WxText.h"
#include "camera_manager/core/records/StoreMessages.h"
#include "camera_manager/diagnostics/dialogs/ShowSupportFileDlg.h"
#include "camera_manager/diagnostics/records/SupportFileCollector.h"
#include "camera_manager/diagnostics/records/SupportFileFormat.h"
#include "camera_manager/diagnostics/records/SupportFileOpening.h"
#include "camera_manager/res/StringIds.h"
#include "platform/common/StoreFile.h"
#include "platform/win/ResourceStrings.h"
#include "platform/win/WideText.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include <cerrno>
#include <memory>

namespace {

// Stops the host's refresh for the length of a command and refreshes at once afterwards, on
// every way out.
class RefreshPause {
public:
    explicit RefreshPause(SupportFileHost& host) : host(host) { host.StopRefresh(); }
    ~RefreshPause() { host.RefreshNow(); }

private:
    SupportFileHost& host;
};

// The resource holds a wx filter of description|pattern pairs, and the last pair is dropped:
// "A|*.a|B|*.b" becomes "A|*.a|B" after the first cut and "A|*.a" after the second.
wxString filter() {
    return ResourceText(ids::SupportFileFilter).BeforeLast('|').BeforeLast('|');
}

} // namespace

void SupportFileCommands::Create() {
    RefreshPause pause(host);
    wxWindow* const window = host.HostWindow();
    wxFileDialog chooser(nullptr, ResourceText(ids::FileChooserSave), wxEmptyString,
                         ResourceText(ids::SupportFileDefaultName), filter(), wxFD_SAVE);
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxString path = chooser.GetPath();
    // A name typed without an extension gets the support file extension, so "report" becomes
    // "report." plus that extension. A name with any extension is kept as typed.
    if (wxFileName(path).GetExt().empty())
        path += "." + ResourceText(ids::SupportFileExtension);
    // The question is asked only when the file already exists. Any answer but Yes ends the command
    // before anything is gathered.
    if (wxFileName::FileExists(path) &&
        wxMessageBox(ResourceText(ids::OverwriteQuestion), ResourceText(ids::AppTitle),
                     wxYES_NO | wxICON_WARNING, window) != wxYES)
        return;

    std::unique_ptr<wxProgressDialog> progress;
    // The progress dialog is created only when both lists together hold two cameras or more. With
    // fewer, the pointer stays null and the callback below skips every update.
    const size_t total = size_t(host.ListedCameras(0).GetCount()) + size_t(host.ListedCameras(1).GetCount());
    if (total >= 2)
        progress = std::make_unique<wxProgressDialog>(ResourceText(ids::Progress), wxEmptyString, 100, window,
                                                      wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    const SupportFileContent content = GatherSupportFileContent(host, [&progress](int position) {
        if (progress)
            progress->Update(position);
    });
    if (progress) {
        // Leaves the last progress state visible for 200 ms before the dialog is destroyed.
        wxMilliSleep(200);
        progress.reset();
    }
    std::u16string units = BuildSupportText(content);
    // The text is scrambled in place before it is turned into the stored units.
    ScrambleSupportText(units);
    std::string reason;
    // A failure is reported with the path and the writer's reason; success shows nothing.
    if (!WriteFileReplacing(std::string(path.utf8_str()), StoreSupportUnits(units), reason))
        wxMessageBox(ResourceText(ids::SupportFileNotWritten) + "\n" + path + "\n" +
                         wxString::FromUTF8(reason),
                     ResourceText(ids::AppTitle), wxOK | wxICON_ERROR, window);
}

void SupportFileCommands::Open() {
    RefreshPause pause(host);
    wxFileDialog chooser(nullptr, ResourceText(ids::FileChooserOpen), wxEmptyString, wxEmptyString, filter(),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // The chooser only accepts existing files. Everything after the choice is shared with
    // OpenSupportFileAt.
    OpenSupportFileAt(host, FromWx(chooser.GetPath()));
}

void OpenSupportFileAt(SupportFileHost& owner, const std::u16string& path) {
    // The chooser lists pipes and devices too: such a thing is named, never opened in a way that
    // could wait.
    std::string bytes;
    const StoreFileRead read = readStoreFile(win::toUtf8(path), bytes);
    wxString cause = ToWx(FileReadCause(read, errno));
    std::u16string header;
    // Classification runs only after a successful read. With a read failure the form is set to
    // Text, and the non-empty cause leads straight to the error message below.
    const SupportFileForm form = cause.empty() ? ClassifySupportFile(bytes, header) : SupportFileForm::Text;
    // A text-form file must also decode to the expected first section line, or it is reported as
    // not a support file. Binary and foreign forms skip this check.
    if (cause.empty() && form == SupportFileForm::Text && !HoldsSupportText(bytes))
        cause = ResourceText(ids::NotASupportFile);
    if (!cause.empty()) {
        wxMessageBox(ResourceText(ids::SupportFileNotOpened) + "\n" + ToWx(path) + "\n" + cause,
                     ResourceText(ids::AppTitle), wxOK | wxICON_ERROR, owner.HostWindow());
        return;
    }
    // A foreign file is refused with a message naming the version found in its header.
    if (form == SupportFileForm::Foreign) {
        wxMessageBox(ToWx(ForeignVersionMessage(header)), ResourceText(ids::AppTitle), wxOK | wxICON_ERROR,
                     owner.HostWindow());
        return;
    }
    // The viewer takes the bytes by move and is told whether they are binary.
    auto* viewer = new ShowSupportFileDlg(&owner, path, std::move(bytes), form == SupportFileForm::Binary);
    viewer->Show();
    // The incomplete warning comes after Show and is parented to the viewer, so it appears over
    // the file being shown.
    if (viewer->Incomplete())
        wxMessageBox(ToWx(SupportFileIncompleteMessage(viewer->Cut())), ResourceText(ids::AppTitle),
                     wxOK | wxICON_WARNING, viewer);
}
