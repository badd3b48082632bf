/*
 * Builds the scene's two source rows once for each sensor, then renders any area by toning those
 * rows through lookup tables and copying them row by row. The tables are rebuilt only when the
 * tone changes, and they are cached under a mutex so that concurrent renders share them; each
 * render then works on its own copy. The marker's place and the counter blocks depend only on the
 * frame number. That lets onlyChanges skip every other row, and lets decodeCounter read the number
 * back from fixed pixel positions.
 */
#include "platform/zeko/TestPattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zeko::sim {

namespace {

// Level of the bars and the cast of the simulated light: a warm scene that white balance corrects.
constexpr int kBarLevel = 192;
// These are the per-channel factors for red, green and blue; white balance divides by them.
constexpr double kCast[3] = {1.0, 0.95, 0.85};

// There are eight bars, each with an on/off flag for red, green and blue.
constexpr uint8_t kBars[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                 {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};

} // namespace

// The first three quarters of the rows show bars; for example, a sensor 480 rows high gets 360
// rows of bars and then the ramp.
TestPattern::TestPattern(int sensorWidth, int sensorHeight, bool colorSensor)
    : width_(sensorWidth), height_(sensorHeight), barRows_(sensorHeight * 3 / 4),
      rgb_(colorSensor ? static_cast<size_t>(sensorWidth) * 2 * 3 : 0),
      grey_(static_cast<size_t>(sensorWidth) * 2) {
    for (int line = 0; line < 2; ++line) {
        for (int col = 0; col < width_; ++col) {
            int plain[3];
            if (line == 0) {
                // The bar index is col*8/width, capped at 7; at width 640, col 80 gives bar 1 and
                // col 639 gives bar 7.
                const int bar = std::min(7, col * 8 / width_);
                for (int c = 0; c < 3; ++c)
                    plain[c] = kBars[bar][c] ? kBarLevel : 16;
            } else {
                // The ramp runs from 0 at the first column to 255 at the last; a one-column sensor
                // gets 128, which avoids dividing by zero.
                const int level = width_ > 1 ? col * 255 / (width_ - 1) : 128;
                plain[0] = plain[1] = plain[2] = level;
            }
            const size_t at = static_cast<size_t>(line) * width_ + col;
            if (!rgb_.empty())
                for (int c = 0; c < 3; ++c)
                    rgb_[at * 3 + c] = static_cast<uint8_t>(std::lround(plain[c] * kCast[c]));
            // The weights sum to 256, so the shift gives a weighted average; white 192 stays 192.
            // It is taken from the plain levels, so grey carries no cast.
            grey_[at] = static_cast<uint8_t>((77 * plain[0] + 150 * plain[1] + 29 * plain[2]) >> 8);
        }
    }
}

TestPattern::Tables TestPattern::tables(const Tone& tone) const {
    std::lock_guard lock(tablesMutex_);
    // On a cache hit, a copy of the cached tables is returned.
    if (tablesValid_ && tone == tone_)
        return lut_;
    // Master gain 0..100 maps to a factor of 1.0..2.0; for example, 50 gives 1.5.
    const double master = 1.0 + std::clamp(tone.masterGain, 0, 100) / 100.0;
    const double channel[4] = {1.0 + std::clamp(tone.redGain, 0, 100) / 100.0,
                               1.0 + std::clamp(tone.greenGain, 0, 100) / 100.0,
                               1.0 + std::clamp(tone.blueGain, 0, 100) / 100.0, 1.0};
    // Brightness 128 adds nothing, 255 adds 63.5 and 0 subtracts 64.
    const double offset = (std::clamp(tone.brightness, 0, 255) - 128) / 2.0;
    // Gamma 100 gives exponent 1 and 200 gives 0.5; the clamp to at least 1 keeps the division
    // away from zero.
    const double exponent = 100.0 / std::clamp(tone.gamma, 1, 1000);
    for (int c = 0; c < 4; ++c) {
        // Only the colour tables undo the cast, because grey_ was built without it.
        const double balance = (tone.whiteBalance && c < 3) ? 1.0 / kCast[c] : 1.0;
        for (int v = 0; v < 256; ++v) {
            // The order is gain, then offset, a clamp, then the gamma curve. With no gains,
            // brightness 128 and gamma 100, v=100 stays 100.
            double f = v * master * channel[c] * balance + offset;
            f = std::clamp(f, 0.0, 255.0);
            f = 255.0 * std::pow(f / 255.0, exponent);
            lut_[c][v] = static_cast<uint8_t>(std::lround(std::clamp(f, 0.0, 255.0)));
        }
    }
    tone_ = tone;
    tablesValid_ = true;
    return lut_;
}

void TestPattern::marker(uint64_t frame, int& x, int& y) const {
    // Travel is at least 1, so the modulo never divides by zero.
    const int travel = std::max(1, width_ - kMarkerSize);
    const uint64_t steps = frame * 8;
    // The marker moves 8 pixels per frame and wraps; at width 640 the travel is 608, so frame 76
    // is back at x 0.
    x = static_cast<int>(steps % static_cast<uint64_t>(travel));
    // The marker is centred at three eighths of the height, inside the bars; at height 480, y is
    // 180-16 = 164.
    y = std::max(0, height_ * 3 / 8 - kMarkerSize / 2);
}

void TestPattern::render(uint8_t* dest, int stride, int bytesPerPixel, bool colorSensor, int x, int y,
                         int width, int height, uint64_t frame, const Tone& tone, bool onlyChanges) const {
    if (width <= 0 || height <= 0)
        return;
    // The tables are copied out under the mutex, so the rendering itself never holds the lock.
    const Tables lut = tables(tone);
    int mx, my;
    marker(frame, mx, my);
    const auto& lr = lut[0];
    const auto& lg = lut[1];
    const auto& lb = lut[2];
    const auto& ly = lut[3];
    // The area's part of the bars' row and of the ramp's, toned once; each image row is a copy.
    const size_t lineBytes = static_cast<size_t>(width) * bytesPerPixel;
    std::vector<uint8_t> lines(lineBytes * 2);
    for (int line = 0; line < 2; ++line) {
        // This is the offset of the area's first pixel within source row `line`.
        const size_t first = static_cast<size_t>(line) * width_ + x;
        uint8_t* out = &lines[line * lineBytes];
        // Colour is used only for 3 bytes per pixel, a colour sensor and a kept colour scene;
        // otherwise grey is used, repeated to three bytes unless one byte is asked for.
        if (bytesPerPixel == 3 && colorSensor && !rgb_.empty()) {
            const uint8_t* in = &rgb_[first * 3];
            for (int col = 0; col < width; ++col) {
                out[col * 3] = lr[in[col * 3]];
                out[col * 3 + 1] = lg[in[col * 3 + 1]];
                out[col * 3 + 2] = lb[in[col * 3 + 2]];
            }
        } else {
            const uint8_t* in = &grey_[first];
            if (bytesPerPixel == 1) {
                for (int col = 0; col < width; ++col)
                    out[col] = ly[in[col]];
            } else {
                for (int col = 0; col < width; ++col)
                    out[col * 3] = out[col * 3 + 1] = out[col * 3 + 2] = ly[in[col]];
            }
        }
    }
    for (int row = 0; row < height; ++row) {
        const int sy = y + row;
        // Marker rows are tested in sensor coordinates and counter rows in area coordinates, so
        // the counter always sits at the area's top-left.
        const bool markerRow = sy >= my && sy < my + kMarkerSize;
        const bool counterRow = row >= kCounterOrigin && row < kCounterOrigin + kCounterBlock;
        // The marker moves along the same rows in every frame: the others stay as they are.
        if (onlyChanges && !markerRow && !counterRow)
            continue;
        // The stride counts pixels, so the byte offset is row*stride*bytesPerPixel.
        uint8_t* out = dest + static_cast<size_t>(row) * stride * bytesPerPixel;
        // Sensor rows above barRows_ take the bars; the rest take the ramp.
        std::memcpy(out, &lines[sy < barRows_ ? 0 : lineBytes], lineBytes);
        // The marker, in sensor coordinates, so that it shows where the area of interest lies.
        if (markerRow) {
            // The marker is clipped to the area; with no overlap, from is not below to and nothing
            // is written. Its level, ly[255], goes through the tone.
            const int from = std::max(mx, x) - x;
            const int to = std::min(mx + kMarkerSize, x + width) - x;
            if (from < to)
                std::memset(out + from * bytesPerPixel, ly[255],
                            static_cast<size_t>(to - from) * bytesPerPixel);
        }
        // The frame number, raw black and white blocks.
        if (counterRow) {
            for (int bit = 0; bit < kCounterBits; ++bit) {
                const int from = kCounterOrigin + bit * kCounterBlock;
                // The blocks are clipped to the area's width, so a narrow area loses its later
                // bits.
                const int to = std::min(from + kCounterBlock, width);
                // Bits are written most significant first, and only the low 16 bits of frame show;
                // for example, frame 65537 reads back as 1.
                const uint8_t level = (frame >> (kCounterBits - 1 - bit)) & 1 ? 255 : 0;
                if (from < to)
                    std::memset(out + from * bytesPerPixel, level,
                                static_cast<size_t>(to - from) * bytesPerPixel);
            }
        }
    }
}

// The middle pixel of each block is read, on row 7 and at columns 7, 13, … 97, using its first
// byte; 128 or above counts as a 1.
int TestPattern::decodeCounter(const uint8_t* image, int stride, int bytesPerPixel) {
    int value = 0;
    const int row = kCounterOrigin + kCounterBlock / 2;
    for (int bit = 0; bit < kCounterBits; ++bit) {
        const int col = kCounterOrigin + bit * kCounterBlock + kCounterBlock / 2;
        const uint8_t v = image[(static_cast<size_t>(row) * stride + col) * bytesPerPixel];
        value = (value << 1) | (v >= 128 ? 1 : 0);
    }
    return value;
}

} // namespace zeko::sim
