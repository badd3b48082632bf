/*
 * Shows a Picture in a scrolled view below a toolbar with save, copy and zoom controls. zoom only
 * sets scale, shownSize and the view's virtual size and drops the cached bitmap; onPaint then asks
 * visiblePart for the area under the scrolled client rectangle. visiblePart maps that area back to
 * source pixels through ViewerRules, has Picture::scaled build just that part, and caches the
 * bitmap until source or target change. Copy and save convert the whole picture to RGB at full
 * size; save gets a path from MainWnd, completes its extension and writes through a temporary
 * file.
 */
#include "tolvane/PictureWindow.h"

#include "pemblon/core/Exception.h"
#include "pemblon/core/HelperFuncs.h"
#include "tolvane/MainWnd.h"
#include "tolvane/ViewerRules.h"
#include "tolvane/res/StringIds.h"

#include <algorithm>
#include <utility>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>

using PBN::HelperFuncs;
using PBN::Strings::ostring;
using Tolvane::ViewerRules::text;

namespace Tolvane {

namespace {

// Loads a toolbar bitmap from the application's res folder; a missing or unreadable file gives a
// 16 x 16 bitmap with nothing loaded, so the tool still has an image of the size the toolbar
// expects.
wxBitmap toolPicture(const wxString& name) {
    const wxString path = HelperFuncs::getAppDir().wxstr() + wxT("res/") + name;
    if (wxFileExists(path)) {
        wxLogNull quiet;
        wxBitmap bitmap = HelperFuncs::loadBitmap(ostring(path));
        if (bitmap.IsOk())
            return bitmap;
    }
    return wxBitmap(16, 16);
}

} // namespace

// Save and Copy arrive as menu events from the tools; ID_ZOOM gets both a pick from the list and
// Enter typed in its text.
wxBEGIN_EVENT_TABLE(PictureWindow, wxWindow) EVT_MENU(ID_SAVE, PictureWindow::onSave)
    EVT_MENU(ID_COPY, PictureWindow::onCopy) EVT_COMBOBOX(ID_ZOOM, PictureWindow::onZoomSelected)
        EVT_TEXT_ENTER(ID_ZOOM, PictureWindow::onZoomEnter) EVT_SIZE(PictureWindow::onSize)
            wxEND_EVENT_TABLE()

                PictureWindow::PictureWindow(MainWnd* parent, Picture&& grabbed)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr), mainWnd(parent),
      picture(std::move(grabbed)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL);
    toolBar->SetToolBitmapSize(wxSize(16, 16));
    toolBar->AddTool(ID_SAVE, wxEmptyString, toolPicture(wxT("save.bmp")));
    toolBar->AddTool(ID_COPY, wxEmptyString, toolPicture(wxT("copy.bmp")));
    wxArrayString choices;
    for (const char* choice : ViewerRules::zoomChoiceTexts)
        choices.Add(choice);
    // The fit entry is appended after the fixed percentages, at the index relabel rewrites as
    // zoomFitIndex.
    choices.Add(text(ids::ZoomFit));
    // The starting text matches the zoom(1.0) made below.
    zoomBox = new wxComboBox(toolBar, ID_ZOOM, wxT("100 %"), wxDefaultPosition, wxDefaultSize, choices,
                             wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    toolBar->AddControl(zoomBox);
    toolBar->Realize();
    sizer->Add(toolBar, 0, wxEXPAND);

    view = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    // wxAutoBufferedPaintDC in onPaint needs this style; with the empty erase handler below,
    // nothing clears the view before a paint, and onPaint itself fills everything outside the
    // picture.
    view->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One pixel per scroll unit, so the virtual size set from shownSize is counted in the same
    // pixels the paint maps.
    view->SetScrollRate(1, 1);
    view->SetVirtualSize(picture.getSize());
    view->Bind(wxEVT_PAINT, &PictureWindow::onPaint, this);
    view->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    sizer->Add(view, 1, wxEXPAND);

    relabel();
    zoom(1.0);
    SetSizer(sizer);
    Layout();
    // A char hook sees keys before the child controls do, so Alt combinations reach onCharHook
    // even with the focus in the zoom box.
    Bind(wxEVT_CHAR_HOOK, &PictureWindow::onCharHook, this);
}

void PictureWindow::onCharHook(wxKeyEvent& event) {
    // Floating, the picture has a window of its own without the menu bar: Alt and a menu's letter
    // open that menu of the main window, as they do where the main window has the focus.
    if (event.GetModifiers() == wxMOD_ALT && wxGetTopLevelParent(this) != mainWnd &&
        mainWnd->openMenuFor(event))
        return;
    event.Skip();
}

void PictureWindow::fitZoomBox() {
    // Wide enough for every choice and for the longest percentage a typed value becomes, in the
    // active language's decimal separator: a bounded percentage has at most six digits.
    int widest = 0;
    for (const wxString& t : {zoomBox->GetString(ViewerRules::zoomFitIndex), ViewerRules::zoomText(888.888),
                              ViewerRules::zoomText(ViewerRules::maxZoomPercent)})
        widest = std::max(widest, zoomBox->GetTextExtent(t).GetWidth());
    for (const char* choice : ViewerRules::zoomChoiceTexts)
        widest = std::max(widest, zoomBox->GetTextExtent(choice).GetWidth());
    // Two characters more: before the box is on screen the toolkit leaves its own padding out.
    const wxSize size = zoomBox->GetSizeFromTextSize(widest + 2 * zoomBox->GetCharWidth());
    // onSize calls this on every resize; an unchanged width skips the toolbar's Realize and the
    // relayout it brings.
    if (size.GetWidth() == zoomBox->GetSize().GetWidth())
        return;
    zoomBox->SetMinSize(wxSize(size.GetWidth(), -1));
    zoomBox->SetSize(wxSize(size.GetWidth(), zoomBox->GetSize().GetHeight()));
    toolBar->Realize();
}

void PictureWindow::relabel() {
    toolBar->SetToolShortHelp(ID_SAVE, text(ids::SavePicture));
    toolBar->SetToolLongHelp(ID_SAVE, text(ids::SavePictureHelp));
    toolBar->SetToolShortHelp(ID_COPY, text(ids::CopyPicture));
    toolBar->SetToolLongHelp(ID_COPY, text(ids::CopyPictureHelp));
    // Changing the fit entry's text must not change what the box shows.
    const int selected = zoomBox->GetSelection();
    const wxString value = zoomBox->GetValue();
    zoomBox->SetString(ViewerRules::zoomFitIndex, text(ids::ZoomFit));
    if (selected == ViewerRules::zoomFitIndex)
        zoomBox->SetSelection(selected);
    else
        zoomBox->ChangeValue(value);
    fitZoomBox();
}

void PictureWindow::zoom(const double& factor) {
    // Only the size changes here: the paint scales what the view shows, so that a large zoom
    // costs no more time or memory than the window.
    scale = 1.0;
    // Defaults kept when the fit below cannot be computed.
    shownSize = picture.getSize();
    if (factor > 0) {
        scale = factor;
        // For example, a 1000 x 800 picture at factor 0.5 is shown 500 x 400.
        shownSize = ViewerRules::scaledSize(picture.getSize(), factor);
        view->SetVirtualSize(shownSize);
    } else {
        // Layout first so the view's client size is current; with the virtual size at zero no
        // scrolled content remains, and GetClientSize reads the room the fitted picture gets.
        Layout();
        view->SetVirtualSize(0, 0);
        // A 1600 x 1600 picture in an 800 x 600 client: 0.5 across, 0.375 down, so 0.375 and a 600
        // x 600 picture.
        const double fit = ViewerRules::fitScale(view->GetClientSize(), picture.getSize());
        // fitScale gives 0 for an empty client or picture; scale 1 and the full size stay.
        if (fit != 0) {
            scale = fit;
            shownSize = ViewerRules::scaledSize(picture.getSize(), fit);
        }
    }
    // The cached part belongs to the old shownSize.
    drawn = wxBitmap();
}

wxBitmap PictureWindow::visiblePart(const wxRect& visible, wxPoint& at) {
    const wxRect source = ViewerRules::zoomSource(visible, picture.getSize(), shownSize);
    if (source.IsEmpty())
        return wxBitmap();
    const wxRect target = ViewerRules::zoomTarget(source, picture.getSize(), shownSize);
    at = target.GetPosition();
    // Repaints with the same source and target, such as uncovering the window, reuse the bitmap
    // without rescaling.
    if (drawn.IsOk() && source == drawnSource && target == drawnTarget)
        return drawn;
    const wxImage part = picture.scaled(source, target.GetSize(), ViewerRules::zoomQuality(scale));
    // A failed scaling leaves drawn invalid, so the next paint misses the cache and tries again.
    drawn = part.IsOk() ? wxBitmap(part) : wxBitmap();
    drawnSource = source;
    drawnTarget = target;
    return drawn;
}

void PictureWindow::onZoomSelected(wxCommandEvent&) {
    const int selection = zoomBox->GetSelection();
    // -1 when the shown text matches no entry.
    if (selection < 0)
        return;
    zoom(ViewerRules::zoomChoiceFactor(selection));
    // Update after Refresh repaints at once instead of waiting for the next idle paint.
    view->Refresh();
    view->Update();
}

void PictureWindow::onZoomEnter(wxCommandEvent&) {
    const auto percent = ViewerRules::parseZoomPercent(zoomBox->GetValue());
    if (!percent)
        return; // not a number: the current zoom stays
    // The box shows the clamped, reformatted value: " 150%" becomes "150 %" and factor 1.5.
    zoomBox->ChangeValue(ViewerRules::zoomText(*percent));
    zoom(*percent / 100.0);
    view->Refresh();
    view->Update();
}

void PictureWindow::onSize(wxSizeEvent& event) {
    if (zoomBox)
        fitZoomBox();
    // In fit mode every resize recomputes the fit for the new client size.
    if (zoomBox && zoomBox->GetSelection() == ViewerRules::zoomFitIndex) {
        zoom(-1);
        view->Refresh();
    }
    Layout();
    Refresh();
    event.Skip();
}

void PictureWindow::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(view);
    // Shifts the origin by the scroll position, so drawing happens in the zoomed picture's
    // coordinates.
    view->DoPrepareDC(dc);
    const wxSize client = view->GetClientSize();
    wxPoint at;
    // The client rectangle placed at the scroll position is the visible part of the zoomed
    // picture.
    const wxBitmap part = visiblePart(wxRect(view->CalcUnscrolledPosition(wxPoint(0, 0)), client), at);
    if (part.IsOk())
        dc.DrawBitmap(part, at);
    // Yellow covers the client area to the right of and below the picture, which nothing else
    // paints since erasing is suppressed; each rectangle reaches the larger of the client and
    // virtual sizes.
    dc.SetBrush(*wxYELLOW_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxSize virtualSize = view->GetVirtualSize();
    const int fillWidth = std::max(client.GetWidth(), virtualSize.GetWidth());
    const int fillHeight = std::max(client.GetHeight(), virtualSize.GetHeight());
    dc.DrawRectangle(0, shownSize.GetHeight(), fillWidth, fillHeight);
    dc.DrawRectangle(shownSize.GetWidth(), 0, fillWidth, fillHeight);
}

void PictureWindow::onCopy(wxCommandEvent&) {
    copy();
}

void PictureWindow::copy() {
    // A grey picture becomes RGB here, which a large one may find no memory for.
    const wxImage whole = picture.toImage();
    // Without a valid image or an open clipboard, nothing is copied and nothing is reported.
    if (!whole.IsOk() || !wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object.
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(whole)));
    wxTheClipboard->Close();
}

void PictureWindow::onSave(wxCommandEvent&) {
    save();
}

bool PictureWindow::saveTo(const wxString& path) const {
    // pictureType lowers the extension, so "PNG" and "png" both give PNG.
    const wxBitmapType type = ViewerRules::pictureType(wxFileName(path).GetExt());
    if (type == wxBITMAP_TYPE_INVALID)
        return false;
    // Written beside the target and renamed into place, so a failed save leaves an older file whole.
    const wxString temporary = path + wxT(".part");
    wxLogNull quiet;
    const wxImage whole = picture.toImage();
    if (!whole.IsOk() || !whole.SaveFile(temporary, type)) {
        wxRemoveFile(temporary);
        return false;
    }
    // The last argument lets the rename replace an existing file at path.
    if (!wxRenameFile(temporary, path, true)) {
        wxRemoveFile(temporary);
        return false;
    }
    return true;
}

void PictureWindow::save() {
    wxString folder = mainWnd->getLastFolder();
    // With no remembered folder, the Images folder in the application directory is used, created
    // with its parents; a failed creation is not reported.
    if (folder.empty()) {
        folder = HelperFuncs::getAppDir().wxstr() + wxT("Images");
        if (!wxDirExists(folder)) {
            wxLogNull quiet;
            wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        }
    }
    // An unknown or empty last extension selects the first filter, BMP.
    int filterIndex = ViewerRules::pictureFilterIndex(mainWnd->getLastPictureExtension());
    wxString path;
    // The proposed name carries no extension; a folder holding three files named Tolvane* proposes
    // "Tolvane3". When askSavePath returns false nothing is saved.
    if (!mainWnd->askSavePath(text(ids::SaveAs), folder, ViewerRules::proposedName(folder, wxEmptyString),
                              ViewerRules::pictureWildcard(), filterIndex, path))
        return;
    // The file dialog does not add the chosen type's extension here; its overwrite prompt saw the
    // name without it.
    const wxString completed =
        ViewerRules::withDefaultExtension(path, ViewerRules::pictureExtension(filterIndex));
    const wxFileName name(completed);
    // Rejects names whose extension is none of the four types, such as "shot.gif".
    if (!name.IsOk() || name.GetFullName().empty() ||
        ViewerRules::pictureType(name.GetExt()) == wxBITMAP_TYPE_INVALID) {
        PBN::Exception(ostring(text(ids::InvalidFileName)), PBN::Exception::SEVERE).display(this, false);
        return;
    }
    // Only a name that gained an extension is checked here; the dialog already asked about the
    // name as typed.
    if (completed != path && wxFileExists(completed) && !mainWnd->confirmReplace(completed))
        return;
    // The folder and extension are remembered before the save is attempted, so they stay set even
    // when saveTo fails.
    mainWnd->setLastFolder(name.GetPath(wxPATH_GET_VOLUME));
    mainWnd->setLastPictureExtension(name.GetExt());
    if (!saveTo(completed))
        PBN::Exception(ostring(text(ids::PictureNotSaved)), PBN::Exception::SEVERE).display(this, false);
}

} // namespace Tolvane
