/*
 * Exercises OutputDialog: its default and translated texts, lines appended in colour, a flood of
 * lines posted from threads, and a modal run ended by its Close button. The helpers find the
 * dialog's text box by window id 2, read the colour at one position of it, and measure the heap in
 * use. The flood test measures the heap's growth while the lines arrive, then measures it again
 * while the same text is appended to the box directly, and compares the two.
 */
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "WidgetsTestSupport.h"
#include "pemblon/tests/support/AnsweredDialogs.h"
#include "pemblon/widgets/OutputDialog.h"

using PBN::Strings::ostring;
using PBN::Widgets::OutputDialog;

namespace {

// Null when the window with id 2 is missing or is not a wxTextCtrl, so callers assert on the
// result before using it.
wxTextCtrl* textBox(OutputDialog& dialog) {
    return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(2));
}

// The sanitizers' allocator, where a sanitizer runs; else glibc's.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

// Bytes the program has allocated and not yet freed.
double allocatedBytes() {
    // The weak declaration leaves the symbol's address null when no sanitizer runtime provides it,
    // which is how the fallback to glibc's counters is chosen.
    if (__sanitizer_get_current_allocated_bytes != nullptr) {
        return static_cast<double>(__sanitizer_get_current_allocated_bytes());
    }
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts bytes in use in the arenas and hblkhd counts bytes in blocks mapped on their
    // own, so together they are the live heap.
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// GetStyle fills the attributes of the character at `position`; only its text colour is compared.
wxColour colourAt(wxTextCtrl* box, long position) {
    wxTextAttr style;
    box->GetStyle(position, style);
    return style.GetTextColour();
}

} // namespace

TEST(OutputDialogContent, DefaultDialogIsEmpty) {
    OutputDialog dialog;
    EXPECT_EQ(dialog.GetTitle(), "Output");
    auto* label = dynamic_cast<wxStaticText*>(dialog.FindWindow(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "");
    ASSERT_NE(textBox(dialog), nullptr);
    EXPECT_EQ(textBox(dialog)->GetValue(), "");
    EXPECT_EQ(dialog.GetSize(), wxSize(525, 347));
    auto* close = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), "Close");
}

TEST(OutputDialogContent, TextsComeFromTheLibraryCatalogue) {
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(PBN_CATALOGUE_DIR);
    auto* french = new wxTranslations();
    french->SetLanguage(wxLANGUAGE_FRENCH);
    ASSERT_TRUE(french->AddCatalog("Pemblon"));
    // The catalogue is looked up under PBN_CATALOGUE_DIR; the dialog is built in an inner scope so
    // it is gone before the translations are reset below.
    wxTranslations::Set(french);
    {
        OutputDialog dialog;
        EXPECT_EQ(dialog.GetTitle(), "Sortie");
        EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), "Fermer");
    }
    // Resetting to none leaves later tests with the untranslated texts.
    wxTranslations::Set(nullptr);
}

TEST(OutputDialogContent, LinesKeepTheirTextAndColour) {
    OutputDialog dialog(ostring("first\nsecond\n"), ostring("Result of the run"), ostring("Run"), nullptr);
    wxTextCtrl* box = textBox(dialog);
    ASSERT_NE(box, nullptr);
    // The trailing newline opens an empty third line, so two lines of text count as three.
    EXPECT_EQ(box->GetNumberOfLines(), 3);
    EXPECT_EQ(box->GetLineText(1), "second");
    EXPECT_TRUE(box->IsMultiLine());
    EXPECT_FALSE(box->IsEditable());
    EXPECT_EQ(box->GetDefaultStyle().GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);
    EXPECT_EQ(box->GetDefaultStyle().GetFont().GetPointSize(), 8);

    dialog.setErrorColour(*wxRED);
    dialog.error(ostring("failed"));
    dialog.output(ostring(" then done"));
    // no separator added
    EXPECT_TRUE(WidgetsTest::pumpUntil([&] { return box->GetValue() == "first\nsecond\nfailed then done"; }))
        << box->GetValue();
    // "first\n" fills 0–5 and "second\n" fills 6–12, so "failed" starts at 13 and position 15 is
    // inside it, written in the error colour.
    EXPECT_EQ(colourAt(box, 15), *wxRED);
    EXPECT_EQ(colourAt(box, 0), *wxBLACK);
    // The last character belongs to " then done", which output() writes in the default colour even
    // straight after an error.
    EXPECT_EQ(colourAt(box, box->GetLastPosition() - 1), *wxBLACK);

    dialog.Show();
    WidgetsTest::pump(200);
    WidgetsTest::snapshot("outputdialog");
    dialog.Hide();
}

// Lines that threads post between two turns of the event loop go into the text box together:
// ten thousand lines of one colour and a last one of the other make a few changes of the text box,
// not one each (each change costs the box a style change and a layout, which at thousands of
// lines a second kept the event loop from ever turning). Every line arrives, in order and colour,
// and once shown they cost what the same text appended to the box itself costs: the dialog keeps
// no copy of them.
TEST(OutputDialogContent, AFloodOfLinesFromThreadsLeavesTheWindowAnswering) {
    OutputDialog dialog(ostring(""), ostring("flood"), ostring("Flood"), nullptr);
    dialog.setErrorColour(*wxRED);
    wxTextCtrl* box = textBox(dialog);
    ASSERT_TRUE(WidgetsTest::showAndWait(&dialog, box));
    // The text handler is bound only after the dialog is shown and pumped, so `changes` counts
    // only what the flood causes.
    WidgetsTest::pump(50);
    int changes = 0;
    box->Bind(wxEVT_TEXT, [&changes](wxCommandEvent&) { ++changes; });
    const double beforeFlood = allocatedBytes();

    constexpr int kThreads = 4;
    constexpr int kLines = 2500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&dialog, t] {
            for (int n = 0; n < kLines; ++n)
                dialog.CallAfter(
                    &OutputDialog::output,
                    ostring(("thread " + std::to_string(t) + " line " + std::to_string(n) + "\n").c_str()));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    dialog.CallAfter(&OutputDialog::error, ostring("the end\n"));
    constexpr int total = kThreads * kLines + 1;
    // 4 × 2500 + 1 = 10001 lines, each ending in a newline, which leaves an empty last line: 10002
    // in all.
    ASSERT_TRUE(WidgetsTest::pumpUntil([&] { return box->GetNumberOfLines() == total + 1; }, 60000))
        << box->GetNumberOfLines() << " of " << total + 1;
    EXPECT_LE(changes, 10) << "one change of the text box for each line";

    std::vector<int> next(kThreads, 0);
    bool ordered = true;
    // The first total − 1 lines come from the threads; each thread's numbers must appear without
    // gaps or reordering, and next[t]++ advances that thread's expected number as each line is
    // read.
    for (int i = 0; i + 1 < total && ordered; ++i) {
        int t = -1, n = -1;
        ordered = sscanf(box->GetLineText(i).utf8_str(), "thread %d line %d", &t, &n) == 2 && t >= 0 &&
                  t < kThreads && n == next[t]++;
    }
    EXPECT_TRUE(ordered);
    EXPECT_EQ(box->GetLineText(total - 1), "the end");
    // "the end" was posted through error(), so it alone is red; the thread line before it stays
    // black.
    EXPECT_EQ(colourAt(box, box->XYToPosition(0, total - 1)), *wxRED);
    EXPECT_EQ(colourAt(box, box->XYToPosition(0, total - 2)), *wxBLACK);

    const double flood = allocatedBytes() - beforeFlood;
    const wxString again = box->GetValue();
    const double beforeAgain = allocatedBytes();
    box->AppendText(again);
    WidgetsTest::pump(50);
    const double direct = allocatedBytes() - beforeAgain;
    // If the dialog kept its own copy of the text, the flood would cost about twice what the
    // direct append costs; the 1.3 factor allows some slack but rejects such a copy.
    EXPECT_LT(flood, direct * 1.3) << "the lines cost " << flood << " bytes, the same text appended "
                                   << direct;
    dialog.Hide();
}

TEST(OutputDialogContent, CloseEndsTheModalLoopWithOk) {
    wxFrame* top = new wxFrame(nullptr, wxID_ANY, "top");
    wxTheApp->SetTopWindow(top);
    wxWindow* parent = nullptr;
    AnsweredDialogs hook(true);
    hook.answer = [&parent](wxDialog* dialog) {
        parent = dialog->GetParent();
        // The click is posted rather than sent so that it reaches the dialog once ShowModal's loop
        // is already running.
        dialog->CallAfter([dialog] {
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(dialog->FindWindow(wxID_OK));
            dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
        });
        return int(wxID_NONE); // let the dialog run
    };
    {
        OutputDialog dialog(ostring("x"), ostring("m"), ostring("t"), nullptr);
        // With no parent given, the dialog takes the application's top window as its parent.
        EXPECT_EQ(dialog.GetParent(), static_cast<wxWindow*>(top));
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    }
    wxTheApp->SetTopWindow(nullptr);
    top->Destroy();
    WidgetsTest::pump(20);
}
