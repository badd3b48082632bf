/*
 * Free functions holding the viewer's rules that need no window: number parsing and
 * locale-dependent formatting, display timing, status bar widths, the mapping between source and
 * shown pixels for zoom, picture file types and names, path shortening for a field width, and
 * conversions of recording parameters. Most take plain values and return values. text reads the
 * string table, numberText reads the current wxLocale, and countViewerFiles and proposedName read
 * the file system.
 */
#include "tolvane/ViewerRules.h"

#include "pemblon/strings/StringTable.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <wx/defs.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace Tolvane::ViewerRules {

namespace {

// Same order as the filters in pictureWildcard, so filter index i names pictureExtensions[i].
const char* const pictureExtensions[] = {"bmp", "jpg", "tif", "png"};

} // namespace

std::optional<double> parseNumber(const wxString& text) {
    double value = 0;
    wxString t = text;
    t.Trim(true).Trim(false);
    // Read the same whatever the process's C locale, with either separator.
    t.Replace(wxT(","), wxT("."));
    if (t.empty() || !t.ToCDouble(&value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

wxUniChar decimalSeparator(const wxLanguage& language) {
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
    // Only languages whose canonical name starts with "fr" get a comma.
    if (info && info->CanonicalName.StartsWith(wxT("fr")))
        return wxT(',');
    return wxT('.');
}

wxString numberText(const double& value, const wxUniChar& separator) {
    char buffer[64];
    // Six significant digits in general form: 0.375 gives "0.375", 33.3333333 gives "33.3333" and
    // 1234567 gives "1.23457e+06". A conversion error yields "0".
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    wxString out = error == std::errc() ? wxString::FromAscii(buffer, end - buffer) : wxString(wxT("0"));
    out.Replace(wxT("."), wxString(separator));
    return out;
}

wxString numberText(const double& value) {
    // The locale the string table set for the interface language, read without creating one.
    const wxLocale* locale = wxGetLocale();
    // Without a locale, English and so a dot.
    const wxLanguage language =
        locale ? static_cast<wxLanguage>(locale->GetLanguage()) : wxLANGUAGE_ENGLISH_US;
    return numberText(value, decimalSeparator(language));
}

wxString text(const unsigned int& id) {
    return PBN::Strings::StringTable::get().getString("Tolvane", id).wxstr();
}

const char* const zoomChoiceTexts[zoomChoiceCount - 1] = {"400 %", "300 %", "200 %", "100 %", "75 %", "50 %"};

double displayRate(const double& cameraRate, const int& screenRefresh) {
    // A refresh of 0 or less counts as 60 Hz; a 120 fps camera on a 60 Hz screen is shown at 60.
    const double screen = screenRefresh > 0 ? screenRefresh : 60.0;
    return cameraRate > screen ? screen : cameraRate;
}

int displayInterval(const double& rate) {
    // Milliseconds between ticks, truncated: rate 25 gives 40 and rate 30 gives 33. A rate of 0, a
    // negative one or NaN, and any rate above 1000 (under 1 ms), give 300; a tiny rate gives
    // INT_MAX instead of overflowing.
    if (!(rate > 0))
        return 300;
    const double quotient = 1000.0 / rate;
    if (!(quotient >= 1))
        return 300;
    if (quotient >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(quotient);
}

std::chrono::steady_clock::time_point nextTickDue(const std::chrono::steady_clock::time_point& due,
                                                  const double& rate,
                                                  const std::chrono::steady_clock::time_point& now) {
    // The period keeps its fraction, 33.333 ms at rate 30, so ticks do not drift as the truncated
    // displayInterval would; outside 1 ms to INT_MAX, displayInterval's value is used.
    const double quotient = rate > 0 ? 1000.0 / rate : 0;
    const std::chrono::duration<double, std::milli> period(
        quotient >= 1 && quotient < static_cast<double>(INT_MAX) ? quotient : displayInterval(rate));
    const auto next = due + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    // A tick already overdue is moved to 1 ms from now instead of firing a burst to catch up.
    return next > now ? next : now + std::chrono::milliseconds(1);
}

wxString frameRateStatus(const wxString& label, const double& rate, const wxString& unit) {
    return label + wxT(" : ") + numberText(rate) + wxT(" ") + unit;
}

int statusFieldWidth(const std::vector<int>& textWidths, const int& minimum) {
    int widest = 0;
    for (const int w : textWidths)
        widest = std::max(widest, w);
    // The widest text plus the padding, but at least minimum.
    return std::max(minimum, widest + statusFieldPadding);
}

// The rate field keeps its width, the state gets what room is left, and help takes the rest; -1
// lets wxStatusBar stretch the last field. shared 300, rate 100, state 150, help 120 gives {50,
// 150, -1}.
std::array<int, 3> statusWidths(const int& help, const int& state, const int& rate, const int& shared) {
    const int room = std::max(0, shared - rate);
    const int stateWidth = std::min(state, room);
    return {std::min(help, room - stateWidth), stateWidth, -1};
}

wxColour savedColour() {
    return wxColour(0, 110, 0);
}

// Contrast from the relative luminance of each colour with channels linearised first; the argument
// order does not matter, and white against black gives (1 + 0.05) / (0 + 0.05) = 21.
double contrastRatio(const wxColour& a, const wxColour& b) {
    auto luminance = [](const wxColour& c) {
        auto channel = [](unsigned char v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxString aboutText(const wxString& cameraName, const wxString& closing) {
    return wxString(wxT("Tolvane")) + wxT(" v. ") + wxT("1.3") + wxT(".") + wxT("\n\n") +
           wxT("Camera used: ") + cameraName + wxT("\n\n") + closing;
}

// Names match exactly, case included.
std::optional<wxLanguage> languageForName(const wxString& name) {
    if (name == wxT("French"))
        return wxLANGUAGE_FRENCH;
    if (name == wxT("English"))
        return wxLANGUAGE_ENGLISH_US;
    return std::nullopt;
}

// An out-of-range index means 100 %; -1 at the end is the fit entry, which zoom treats as fitting.
double zoomChoiceFactor(const int& index) {
    static const double factors[zoomChoiceCount] = {4, 3, 2, 1, 0.75, 0.5, -1};
    if (index < 0 || index >= zoomChoiceCount)
        return 1;
    return factors[index];
}

std::optional<double> parseZoomPercent(const wxString& text) {
    wxString t = text;
    t.Trim(true).Trim(false);
    // The percent sign is optional: "75,5 %" gives 75.5, then clamped to the allowed range.
    if (t.EndsWith(wxT("%")))
        t.RemoveLast();
    auto value = parseNumber(t);
    if (!value)
        return std::nullopt;
    return std::clamp(*value, minZoomPercent, maxZoomPercent);
}

wxString zoomText(const double& percent) {
    return numberText(percent) + wxT(" %");
}

wxSize scaledSize(const wxSize& image, const double& factor) {
    return wxSize(std::max(1, static_cast<int>(image.GetWidth() * factor)),
                  std::max(1, static_cast<int>(image.GetHeight() * factor)));
}

double fitScale(const wxSize& client, const wxSize& image) {
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || client.GetWidth() <= 0 || client.GetHeight() <= 0)
        return 0;
    const double h = static_cast<double>(client.GetWidth()) / image.GetWidth();
    const double v = static_cast<double>(client.GetHeight()) / image.GetHeight();
    // The smaller ratio, so both sides fit; 0 for an empty client or image.
    return v < h ? v : h;
}

namespace {

// The source pixels [first, last) whose shown pixels meet [from, to), for one axis.
std::pair<int, int> sourceSpan(const int& from, const int& to, const int& image, const int& shown) {
    // Clipped to [0, shown); int64_t keeps the products of large sizes from overflowing. Reducing
    // 1000 to 250, shown [10, 20) gives source [40, 80); enlarging 100 to 400, shown [10, 15)
    // gives [2, 4), the end rounded up to take in a partly visible pixel.
    const int64_t a = std::max(from, 0), b = std::min(to, shown);
    if (image <= 0 || shown <= 0 || a >= b)
        return {0, 0};
    const auto first = static_cast<int>(a * image / shown);
    const auto last = static_cast<int>(std::min<int64_t>(image, (b * image + shown - 1) / shown));
    // At least one source pixel.
    return {first, std::max(last, first + 1)};
}

int shownStart(const int& pixel, const int& image, const int& shown) {
    // Rounded down: where a source pixel's first shown pixel falls.
    return static_cast<int>(static_cast<int64_t>(pixel) * shown / image);
}

} // namespace

wxRect zoomSource(const wxRect& visible, const wxSize& image, const wxSize& shown) {
    const auto [left, right] =
        sourceSpan(visible.GetLeft(), visible.GetRight() + 1, image.GetWidth(), shown.GetWidth());
    const auto [top, bottom] =
        sourceSpan(visible.GetTop(), visible.GetBottom() + 1, image.GetHeight(), shown.GetHeight());
    if (left == right || top == bottom)
        return wxRect();
    return wxRect(left, top, right - left, bottom - top);
}

wxRect zoomTarget(const wxRect& source, const wxSize& image, const wxSize& shown) {
    if (source.IsEmpty() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return wxRect();
    // Continuing the enlargement, source [2, 4) maps to shown [8, 16): the part starts at 8, left
    // of the visible 10, and the paint's origin puts it in place.
    const int left = shownStart(source.GetLeft(), image.GetWidth(), shown.GetWidth());
    const int top = shownStart(source.GetTop(), image.GetHeight(), shown.GetHeight());
    const int right = shownStart(source.GetRight() + 1, image.GetWidth(), shown.GetWidth());
    const int bottom = shownStart(source.GetBottom() + 1, image.GetHeight(), shown.GetHeight());
    return wxRect(left, top, std::max(right - left, 1), std::max(bottom - top, 1));
}

std::optional<wxSize> restoredSize(const bool& wasMaximized, const bool& maximized, const wxSize& size,
                                   const wxSize& normal) {
    // Gives the normal size back only after leaving maximized when the window came out smaller on
    // both sides: 200 x 100 against a normal 800 x 600 gives 800 x 600.
    if (!wasMaximized || maximized || size.GetWidth() >= normal.GetWidth() ||
        size.GetHeight() >= normal.GetHeight())
        return std::nullopt;
    return normal;
}

int tabStep(const int& keyCode, const int& modifiers) {
    // Ctrl+Tab and Ctrl+PageDown step forward, Ctrl+Shift+Tab and Ctrl+PageUp step back; modifiers
    // must match exactly, so Ctrl+Alt+Tab gives 0.
    switch (keyCode) {
    case WXK_TAB:
        if (modifiers == wxMOD_CONTROL)
            return 1;
        return modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) ? -1 : 0;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return modifiers == wxMOD_CONTROL ? 1 : 0;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return modifiers == wxMOD_CONTROL ? -1 : 0;
    default:
        return 0;
    }
}

wxImageResizeQuality zoomQuality(const double& factor) {
    // Bilinear for reductions and 100 %, nearest above, so enlarged pixels stay as sharp blocks.
    return factor <= 1 ? wxIMAGE_QUALITY_BILINEAR : wxIMAGE_QUALITY_NEAREST;
}

wxBitmapType pictureType(const wxString& extension) {
    // Only these four spellings: "JPG" is accepted, "jpeg" and "tiff" are not.
    const wxString e = extension.Lower();
    if (e == wxT("bmp"))
        return wxBITMAP_TYPE_BMP;
    if (e == wxT("tif"))
        return wxBITMAP_TYPE_TIFF;
    if (e == wxT("jpg"))
        return wxBITMAP_TYPE_JPEG;
    if (e == wxT("png"))
        return wxBITMAP_TYPE_PNG;
    return wxBITMAP_TYPE_INVALID;
}

wxString pictureWildcard() {
    return wxT("Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif|PNG (*.png)|*.png");
}

int pictureFilterIndex(const wxString& extension) {
    // Unlike pictureType, the comparison is case-sensitive: "PNG" and any unknown extension give
    // 0.
    for (int i = 0; i < 4; ++i)
        if (extension == pictureExtensions[i])
            return i;
    return 0;
}

wxString pictureExtension(const int& filterIndex) {
    // Out of range gives "bmp".
    if (filterIndex < 0 || filterIndex >= 4)
        return pictureExtensions[0];
    return pictureExtensions[filterIndex];
}

wxString withDefaultExtension(const wxString& path, const wxString& extension) {
    wxFileName name(path);
    // "/x/shot" becomes "/x/shot.png"; "/x/shot.tmp" and "/x/", whose name part is empty, stay as
    // they are.
    if (!name.HasExt() && !name.GetFullName().empty())
        return path + wxT(".") + extension;
    return path;
}

wxString shortenedPath(const wxString& path, const std::function<int(const wxString&)>& textWidth,
                       const int& available) {
    if (textWidth(path) <= available)
        return path;
    const wxString ellipsis(wxT("\u2026"));
    const size_t name = path.find_last_of(wxT("/"));
    // With no slash, or only a leading one, there is no folder to drop and the path is returned
    // even when too wide.
    if (name == wxString::npos || name == 0)
        return path;
    // From the first folder dropped on: "…/b/c/name", "…/c/name", "…/name".
    for (size_t cut = path.find(wxT('/'), 1); cut != wxString::npos && cut < name;
         cut = path.find(wxT('/'), cut + 1))
        if (textWidth(ellipsis + path.Mid(cut)) <= available)
            return ellipsis + path.Mid(cut);
    // The most characters of the name that fit around a second "…", the end's half rounded up:
    // names of one series differ at their end.
    const wxString whole = path.Mid(name + 1);
    const auto cutName = [&](const size_t& kept) {
        return ellipsis + wxT("/") + whole.Left(kept / 2) + ellipsis + whole.Right(kept - kept / 2);
    };
    if (textWidth(ellipsis + wxT("/") + whole) <= available)
        return ellipsis + wxT("/") + whole;
    // Binary search on the characters kept: over starts at the whole length, whose cut form is
    // wider than the "…/name" that already failed, and fits ends at 0 when nothing fits, giving
    // "…/…". Each pass halves the gap while over stays too wide.
    size_t fits = 0, over = whole.length();
    while (over - fits > 1) {
        const size_t kept = (fits + over) / 2;
        (textWidth(cutName(kept)) <= available ? fits : over) = kept;
    }
    return cutName(fits);
}

int countViewerFiles(const wxString& folder) {
    // A missing or unreadable folder counts 0, without log messages.
    wxLogNull quiet;
    if (!wxDir::Exists(folder))
        return 0;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return 0;
    int count = 0;
    wxString name;
    // Counts files, hidden ones included, whose names start with "Tolvane", whatever their
    // extension; folders are not counted.
    for (bool more = dir.GetFirst(&name, wxT("Tolvane*"), wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        ++count;
    return count;
}

wxString proposedName(const wxString& folder, const wxString& extension) {
    // The number is the count, so a folder holding Tolvane0, Tolvane1 and Tolvane2 proposes
    // Tolvane3.
    wxString name = wxString::Format(wxT("Tolvane%d"), countViewerFiles(folder));
    if (!extension.empty())
        name << wxT(".") << extension;
    return name;
}

double lengthSeconds(const wxString& text, const wxString& unit) {
    auto value = parseNumber(text);
    // -1 when the text is no number; units other than "min" and "h" count as seconds: "1,5" in
    // "min" gives 90.
    if (!value)
        return -1;
    if (unit == wxT("min"))
        return *value * 60;
    if (unit == wxT("h"))
        return *value * 3600;
    return *value;
}

double recordFrameRate(const wxString& text, const wxString& unit) {
    auto value = parseNumber(text);
    if (!value)
        return -1;
    // "30" in "im/min" gives 0.5 frames per second; other units count as frames per second.
    if (unit == wxT("im/min"))
        return *value / 60;
    if (unit == wxT("im/h"))
        return *value / 3600;
    return *value;
}

double maxSizeMB(const wxString& text, const wxString& unit) {
    auto value = parseNumber(text);
    // No number, 0 or a negative value gives the default size; "2" in "GB" gives 2048 MB.
    if (!value || *value <= 0)
        return defaultMaxSizeMB;
    return unit == wxT("GB") ? *value * 1024 : *value;
}

long replayRate(const wxString& text) {
    long value = 0;
    // Base 10 integers only: "25.0" gives the default, while a negative number is returned as it
    // is.
    if (!text.ToLong(&value, 10))
        return defaultReplayRate;
    return value;
}

wxString sliderMinText(const double& value) {
    return numberText(value);
}

wxString sliderMaxText(const double& value) {
    // Rounded to a whole number: 99.6 shows "100".
    return wxString::Format(wxT("%.0f"), value);
}

std::pair<int, int> sliderRange(const double& min, const double& max) {
    auto clampInt = [](double v) {
        // +inf gives INT_MAX - 1, while -inf and NaN give 0; the top stops at INT_MAX - 1 so lo +
        // 1 below cannot overflow.
        if (!std::isfinite(v))
            return v > 0 ? INT_MAX - 1 : 0;
        return static_cast<int>(
            std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX - 1)));
    };
    const int lo = clampInt(min);
    int hi = clampInt(max);
    // An empty or reversed range becomes one step wide: (5, 5) gives (5, 6).
    if (hi <= lo)
        hi = lo + 1;
    return {lo, hi};
}

std::optional<double> exposureMax(const double& rate) {
    if (!(rate > 0) || !std::isfinite(rate))
        return std::nullopt;
    // The frame period in milliseconds: rate 25 gives 40; a rate of 0 or less, NaN or infinity
    // gives no limit.
    return 1.0 / rate * 1000.0;
}

} // namespace Tolvane::ViewerRules
