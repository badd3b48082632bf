/*
 * Converts a rectangle of a camera image, either 8-bit grey or 24-bit RGB or BGR, into a cairo
 * RGB24 surface that it keeps, and paints that surface unscaled at the rectangle's position.
 * update makes a new surface only when the rectangle's size changes, then converts it row by row.
 * It uses SSSE3 byte shuffles where the processor has them and plain loops otherwise. draw copies
 * the kept part onto the DC's cairo context, and clear releases the surface.
 */
#include "tolvane/LiveImage.h"

#include <cairo.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Tolvane {

LiveImage::LiveImage() = default;

LiveImage::~LiveImage() {
    clear();
}

void LiveImage::clear() {
    if (surface)
        cairo_surface_destroy(surface);
    surface = nullptr;
    part = wxRect();
}

namespace {

// red and blue are byte offsets within each 3-byte pixel: 0 and 2 read RGB, 2 and 0 read BGR, and
// green is always the middle byte.
void convertPlain(const unsigned char* rgb, uint32_t* out, int pixels, int red, int blue) {
    for (int i = 0; i < pixels; ++i, rgb += 3)
        out[i] = (uint32_t{rgb[red]} << 16) | (uint32_t{rgb[1]} << 8) | uint32_t{rgb[blue]};
}

void convertGreyPlain(const unsigned char* grey, uint32_t* out, int pixels) {
    // Multiplying by 0x010101 copies the grey byte into blue, green and red: 0x80 becomes
    // 0x808080.
    for (int i = 0; i < pixels; ++i)
        out[i] = uint32_t{grey[i]} * 0x010101u;
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a shuffle: 12 RGB (or BGR) bytes become B, G, R, 0 four times (0x00RRGGBB in
// memory order). A load reads 16 bytes, so the last pixels of a row are left to the plain loop.
__attribute__((target("ssse3"))) void convertSsse3(const unsigned char* rgb, uint32_t* out, int pixels,
                                                   bool blueFirst) {
    // An index of -128 has its high bit set, so the shuffle writes 0 into every fourth byte. For
    // RGB, reversing each triple gives B, G, R in memory.
    const __m128i order = blueFirst
                              ? _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128)
                              : _mm_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
    int i = 0;
    // The load reads bytes 3i to 3i+15, which needs 3i+16 <= 3*pixels, that is i+6 <= pixels. With
    // 10 pixels, blocks start at 0 and 4, and pixels 8 and 9 go to the plain loop.
    for (; i + 6 <= pixels; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(v, order));
    }
    convertPlain(rgb + 3 * i, out + i, pixels - i, blueFirst ? 2 : 0, blueFirst ? 0 : 2);
}

// Four grey pixels a shuffle: each byte becomes B, G, R, 0 of equal values.
__attribute__((target("ssse3"))) void convertGreySsse3(const unsigned char* grey, uint32_t* out, int pixels) {
    const __m128i spread[4] = {
        _mm_setr_epi8(0, 0, 0, -128, 1, 1, 1, -128, 2, 2, 2, -128, 3, 3, 3, -128),
        _mm_setr_epi8(4, 4, 4, -128, 5, 5, 5, -128, 6, 6, 6, -128, 7, 7, 7, -128),
        _mm_setr_epi8(8, 8, 8, -128, 9, 9, 9, -128, 10, 10, 10, -128, 11, 11, 11, -128),
        _mm_setr_epi8(12, 12, 12, -128, 13, 13, 13, -128, 14, 14, 14, -128, 15, 15, 15, -128)};
    int i = 0;
    // One 16-byte load feeds four stores of four pixels each; a row shorter than 16 pixels, or its
    // remainder, goes to the plain loop.
    for (; i + 16 <= pixels; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + i));
        for (int quarter = 0; quarter < 4; ++quarter)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4 * quarter),
                             _mm_shuffle_epi8(v, spread[quarter]));
    }
    convertGreyPlain(grey + i, out + i, pixels - i);
}
#endif

void convertGreyRow(const unsigned char* grey, uint32_t* out, int pixels) {
#if defined(__x86_64__) || defined(__i386__)
    // Checked once, on the first call, and kept for the rest of the process.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        convertGreySsse3(grey, out, pixels);
        return;
    }
#endif
    convertGreyPlain(grey, out, pixels);
}

} // namespace

void LiveImage::convertRow(const unsigned char* rgb, uint32_t* out, const int& pixels,
                           const bool& blueFirst) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        convertSsse3(rgb, out, pixels, blueFirst);
        return;
    }
#endif
    convertPlain(rgb, out, pixels, blueFirst ? 2 : 0, blueFirst ? 0 : 2);
}

namespace {

cairo_t* contextOf(wxDC& dc) {
    return static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext());
}

} // namespace

void LiveImage::convertPart(const unsigned char* image, const int& pixelBytes, const bool& blueFirst,
                            const int& width, const wxRect& area, unsigned char* out, const int& outStride) {
    // Source rows lie width*pixelBytes apart, with no padding. For an RGB image 640 wide, an area
    // at x 10 and y 2 starts at byte 2*1920+30 = 3870.
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(pixelBytes);
    const unsigned char* source =
        image + static_cast<size_t>(area.y) * rowBytes + static_cast<size_t>(area.x) * pixelBytes;
    for (int row = 0; row < area.height; ++row, source += rowBytes) {
        // Output rows use cairo's stride, which may be larger than area.width*4.
        auto* pixels = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(row) * outStride);
        // Any pixelBytes other than 1 is read as 3-byte colour.
        if (pixelBytes == 1)
            convertGreyRow(source, pixels, area.width);
        else
            convertRow(source, pixels, area.width, blueFirst);
    }
}

void LiveImage::update(wxDC& dc, const unsigned char* image, const int& pixelBytes, const bool& blueFirst,
                       const int& width, const wxRect& area) {
    // Dropping the surface makes draw paint nothing until an area is given again.
    if (area.IsEmpty()) {
        clear();
        return;
    }
    // A surface of the same size is reused even when the area has moved; only part changes.
    if (!surface || cairo_image_surface_get_width(surface) != area.width ||
        cairo_image_surface_get_height(surface) != area.height) {
        clear();
        cairo_t* cr = contextOf(dc);
        surface = cr ? cairo_surface_create_similar_image(cairo_get_target(cr), CAIRO_FORMAT_RGB24,
                                                          area.width, area.height)
                     : cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width, area.height);
        // On failure the surface is gone and part is empty after clear, so draw does nothing.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            surface = nullptr;
            return;
        }
    }
    part = area;
    // Cairo requires a flush before writing into the surface's data directly and mark_dirty
    // afterwards.
    cairo_surface_flush(surface);
    convertPart(image, pixelBytes, blueFirst, width, area, cairo_image_surface_get_data(surface),
                cairo_image_surface_get_stride(surface));
    cairo_surface_mark_dirty(surface);
}

void LiveImage::draw(wxDC& dc) const {
    if (!surface)
        return;
    cairo_t* cr = contextOf(dc);
    if (!cr)
        return;
    cairo_save(cr);
    // SOURCE replaces the destination pixels instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, part.x, part.y);
    // One pixel of the image is one pixel of the screen: no filtering to pay for.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, part.x, part.y, part.width, part.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace Tolvane
