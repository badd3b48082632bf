#pragma once

#include <cstdint>
#include <memory>
#include <wx/dc.h>
#include <wx/gdicmn.h>

struct _cairo_surface;

namespace Tolvane {

// The part of the live image the view shows, kept between frames in the form the toolkit paints
// (a cairo RGB24 surface similar to the window's): each frame's part is converted once, straight
// from the camera's buffer (colour or grey), and painted without another copy. The rest of the
// sensor is never touched, so a large sensor costs no more a frame than the window's size.
class LiveImage {
public:
    LiveImage();
    ~LiveImage();
    LiveImage(const LiveImage&) = delete;
    LiveImage& operator=(const LiveImage&) = delete;

    // Takes the rectangle `part` of an image `width` pixels wide, of pixelBytes bytes a pixel (3:
    // R, G, B, or B, G, R where blueFirst; 1: grey), into a surface made for the window dc paints on (shared
    // with the X server where it can be, so painting copies nothing). The surface is kept while the part's
    // size stays.
    void update(wxDC& dc, const unsigned char* image, const int& pixelBytes, const bool& blueFirst,
                const int& width, const wxRect& part);
    // Paints it at its place in logical coordinates of a prepared device context.
    void draw(wxDC& dc) const;
    bool isOk() const { return surface != nullptr; }
    void clear();
    wxRect getPart() const { return part; }

    // One row of RGB bytes (BGR where blueFirst) as 32-bit native-endian 0x00RRGGBB pixels.
    static void convertRow(const unsigned char* rgb, uint32_t* out, const int& pixels,
                           const bool& blueFirst = false);
    // The rectangle `part` of such an image as rows of those pixels, outStride bytes apart.
    static void convertPart(const unsigned char* image, const int& pixelBytes, const bool& blueFirst,
                            const int& width, const wxRect& part, unsigned char* out, const int& outStride);

private:
    _cairo_surface* surface = nullptr;
    wxRect part;
};

} // namespace Tolvane
