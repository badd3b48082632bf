/*
 * Keeps a grabbed frame either as a bare grey byte buffer or as an RGB wxImage, and hands out RGB
 * wxImages of any region on demand. The constructor picks the storage from pixelBytes and sets
 * size only once that storage exists, so isOk reports a failed allocation. part, scaled and the
 * grey case of toImage all go through sampled, which clips the rectangle to the picture and copies
 * every step-th pixel, repeating a grey byte into three channels.
 */
#include "tolvane/Picture.h"

#include <algorithm>
#include <new>
#include <wx/log.h>

namespace Tolvane {

Picture::Picture(const int& width, const int& height, const int& pixelBytes) {
    if (width <= 0 || height <= 0)
        return;
    if (pixelBytes == 1) {
        // Left as allocated: the grab writes every byte.
        grey.reset(
            new (std::nothrow) unsigned char[static_cast<size_t>(width) * static_cast<size_t>(height)]);
        if (!grey)
            return;
    } else {
        wxLogNull quiet; // a failed allocation is told by isOk(), not by a box
        if (!colour.Create(width, height, false))
            return;
    }
    // Set last, so each early return above leaves the size at zero and isOk false.
    size = wxSize(width, height);
}

unsigned char* Picture::getData() {
    return grey ? grey.get() : colour.GetData();
}

const unsigned char* Picture::getData() const {
    return grey ? grey.get() : colour.GetData();
}

wxImage Picture::part(const wxRect& rect) const {
    return sampled(rect, 1);
}

wxImage Picture::scaled(const wxRect& source, const wxSize& target,
                        const wxImageResizeQuality& quality) const {
    const wxRect within = source.Intersect(wxRect(size));
    if (within.IsEmpty() || target.GetWidth() <= 0 || target.GetHeight() <= 0)
        return wxImage();
    // The largest whole step that keeps the sample no smaller than target on a reduction: 16384 x
    // 16384 into 800 x 800 gives step 20 and an 820 x 820 sample, which is then rescaled to 800 x
    // 800. An enlargement gets step 1.
    const int step =
        std::max(1, std::min(within.GetWidth() / target.GetWidth(), within.GetHeight() / target.GetHeight()));
    wxImage image = sampled(within, step);
    if (image.IsOk() && image.GetSize() != target)
        image.Rescale(target.GetWidth(), target.GetHeight(), quality);
    return image;
}

wxImage Picture::sampled(const wxRect& rect, const int& step) const {
    const wxRect within = rect.Intersect(wxRect(size));
    if (within.IsEmpty())
        return wxImage();
    if (!grey && step == 1)
        return colour.GetSubImage(within);
    wxLogNull quiet;
    // Rounded up so that a last partial step still yields a pixel: width 10 at step 3 takes
    // columns 0, 3, 6 and 9.
    const int width = (within.GetWidth() + step - 1) / step, height = (within.GetHeight() + step - 1) / step;
    wxImage image(width, height, false);
    if (!image.IsOk())
        return image;
    const size_t pixelBytes = grey ? 1 : 3;
    const unsigned char* pixels = getData();
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        // Row y of the sample is picture row top + y * step; the offset counts whole picture rows,
        // then the left edge, and multiplies by pixelBytes.
        const unsigned char* in =
            pixels +
            ((static_cast<size_t>(within.GetTop()) + static_cast<size_t>(y) * step) * size.GetWidth() +
             within.GetLeft()) *
                pixelBytes;
        for (int x = 0; x < width; ++x, out += 3, in += step * pixelBytes)
            if (grey) {
                out[0] = out[1] = out[2] = in[0];
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
    }
    return image;
}

wxImage Picture::toImage() const {
    return grey ? part(wxRect(size)) : colour;
}

} // namespace Tolvane
