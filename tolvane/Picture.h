#pragma once

#include <cstddef>
#include <memory>
#include <wx/gdicmn.h>
#include <wx/image.h>

namespace Tolvane {

// A grabbed picture at its full size, in the camera's own pixels: R, G, B for a colour camera, one
// grey byte for a monochrome one, whose RGB form would take three times the memory (805 MB for a
// 16384 x 16384 sensor). What is shown, saved or copied becomes an RGB image when it is asked for,
// and only what is shown while the picture is on the screen.
class Picture {
public:
    Picture() = default;
    // Room for width x height pixels of pixelBytes bytes (1 grey, 3 R, G, B), not yet written;
    // not isOk() when the memory cannot be had.
    Picture(const int& width, const int& height, const int& pixelBytes);

    bool isOk() const { return size.GetWidth() > 0 && size.GetHeight() > 0; }
    const wxSize& getSize() const { return size; }
    bool isGrey() const { return grey != nullptr; }
    // Rows of width pixels one after the other, to be written once.
    unsigned char* getData();
    const unsigned char* getData() const;

    // The part of rect within the picture as an RGB image.
    wxImage part(const wxRect& rect) const;
    // The part of source within the picture scaled to target. A large reduction (a fitted picture)
    // takes every step-th pixel of the camera's first, the step the whole times target goes into
    // source, and scales only those: the part is never made at its full size.
    wxImage scaled(const wxRect& source, const wxSize& target, const wxImageResizeQuality& quality) const;
    // The whole picture as an RGB image: a colour picture's own pixels, no copy; a grey one's
    // converted.
    wxImage toImage() const;

private:
    // Every step-th pixel of every step-th row of the part of rect within the picture.
    wxImage sampled(const wxRect& rect, const int& step) const;

    wxImage colour;
    std::unique_ptr<unsigned char[]> grey;
    wxSize size;
};

} // namespace Tolvane
