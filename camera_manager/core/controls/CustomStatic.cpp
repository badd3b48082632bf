/*
 * A borderless window that paints its own label, word-wrapped at spaces into its client width, on
 * the parent's background colour and through a buffered DC. SetLabel ignores text equal to the
 * current label; otherwise it stores the text, updates the accessible text and asks for a repaint.
 */
#include "camera_manager/core/controls/CustomStatic.h"

#include "platform/common/AccessibleText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

CustomStatic::CustomStatic(wxWindow* parent, wxWindowID id, const wxString& initial, const wxPoint& pos,
                           const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE), label(initial) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CustomStatic::OnPaint, this);
    SetAccessibleText(this, label);
}

void CustomStatic::SetLabel(const wxString& newLabel) {
    // Equal text returns here, so neither the accessible text nor a repaint is touched.
    if (newLabel == label)
        return;
    label = newLabel;
    SetAccessibleText(this, label);
    Refresh();
}

void CustomStatic::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    text = label;
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    // Word-wrapped into the width, as a multi-line static shows it.
    const int width = GetClientSize().GetWidth();
    wxString line, wrapped;
    for (const wxString& word : wxSplit(text, ' ', 0)) {
        const wxString candidate = line.empty() ? word : line + wxT(" ") + word;
        // The check needs a non-empty line, so a word wider than the window still gets a line of
        // its own instead of an empty line before it: "a verylongword" in a width that fits only
        // "a" becomes "a\nverylongword".
        if (!line.empty() && dc.GetTextExtent(candidate).GetWidth() > width) {
            wrapped += line + wxT("\n");
            line = word;
        } else {
            line = candidate;
        }
    }
    wrapped += line;
    dc.DrawText(wrapped, 0, 0);
}
