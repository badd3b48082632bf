/*
 * Models one open camera: an area of interest kept inside the sensor and on its steps, a frame
 * rate bounded by pixel clock and area, and an exposure bounded by the frame time. Every setter
 * that changes area, clock, rate or exposure ends in clampTiming. Capture time is start_ plus n
 * periods; latest() turns the current time into an image number and renders the test pattern into
 * the target memory only when that number is newer than the last one made.
 */
#include "platform/zeko/CameraSession.h"

#include "platform/zeko/zeko_api.h"

#include <algorithm>
#include <cmath>

namespace zeko::sim {

namespace {

// Blanking around every line and frame: what the pixel clock spends outside the image.
constexpr int kLineBlank = 64;
constexpr int kFrameBlank = 24;

// Rounds down to a multiple of `step`, which must not be zero: roundDown(37, 8) gives 32, and a
// negative value rounds toward zero.
int roundDown(int value, int step) {
    return value - value % step;
}

} // namespace

CameraSession::CameraSession(const CameraDescription& camera, size_t cameraIndex)
    : colorMode(camera.color ? ZK_CM_RGB24 : ZK_CM_MONO8), camera_(camera), cameraIndex_(cameraIndex),
      aoiW_(camera.width), aoiH_(camera.height), clock_(camera.clockDefault),
      pattern_(std::make_unique<TestPattern>(camera.width, camera.height, camera.color)) {
    rate_ = std::clamp(camera.defaultRate, kMinRate, maxRate());
    // Exposure starts at 10 ms, or the whole frame time when that is shorter: at 200 frames/s it
    // is 5 ms.
    exposure_ = std::min(10.0, 1000.0 / rate_);
}

double CameraSession::maxRateAt(int clockMHz) const {
    // Pixels per second over pixels per frame with blanking: 640 x 480 at 30 MHz gives 30e6 / (704
    // * 504), about 84.6 frames/s.
    return clockMHz * 1e6 / (static_cast<double>(aoiW_ + kLineBlank) * (aoiH_ + kFrameBlank));
}

void CameraSession::clampTiming(double wanted) {
    const double rate = std::clamp(wanted, kMinRate, maxRate());
    if (rate != rate_ && capturing_) {
        // The image after the newest due keeps its time; the ones after it follow at the new rate.
        const auto now = std::chrono::steady_clock::now();
        // Going from 10 to 20 frames/s at 0.35 s after the start, image 4 stays due at 0.4 s and
        // start_ becomes 0.4 - 4 * 0.05 = 0.2 s, so image 5 comes at 0.45 s.
        const int64_t next = dueNumber(now) + 1;
        const auto nextTime = start_ + next * period();
        // Set before period() below, so that start_ is anchored with the new period.
        rate_ = rate;
        start_ = nextTime - next * period();
    }
    rate_ = rate;
    exposure_ = std::clamp(exposure_, kMinExposure, 1000.0 / rate_);
}

std::chrono::steady_clock::duration CameraSession::period() const {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / rate_));
}

int64_t CameraSession::dueNumber(std::chrono::steady_clock::time_point now) const {
    // Floor, not truncation, so times before start_ give negative numbers rather than 0.
    return static_cast<int64_t>(
        std::floor(std::chrono::duration<double>(now - start_) / std::chrono::duration<double>(period())));
}

std::chrono::steady_clock::time_point CameraSession::nextDue() const {
    return start_ + (dueNumber(std::chrono::steady_clock::now()) + 1) * period();
}

void CameraSession::setCapturing(bool on) {
    // Anchors start_ so that image latest_ + 1 is due now: the first capture begins at image 0,
    // and a restart after image 41 begins at 42. Starting while already capturing keeps the
    // anchor.
    if (on && !capturing_)
        start_ = std::chrono::steady_clock::now() - (latest_ + 1) * period();
    capturing_ = on;
}

void CameraSession::setSize(int width, int height) {
    // The smallest area is 32 rounded down to the step, at least one step and at most the sensor;
    // with xStep 12 that is 24.
    const int minW = std::min(camera_.width, std::max(camera_.xStep, roundDown(32, camera_.xStep)));
    const int minH = std::min(camera_.height, std::max(camera_.yStep, roundDown(32, camera_.yStep)));
    aoiW_ = std::max(minW, roundDown(std::clamp(width, minW, camera_.width), camera_.xStep));
    aoiH_ = std::max(minH, roundDown(std::clamp(height, minH, camera_.height), camera_.yStep));
    // A size that only fits at another position moves the area back inside the sensor.
    if (aoiX_ + aoiW_ > camera_.width)
        aoiX_ = roundDown(camera_.width - aoiW_, camera_.xStep);
    if (aoiY_ + aoiH_ > camera_.height)
        aoiY_ = roundDown(camera_.height - aoiH_, camera_.yStep);
    // A new area changes maxRate(), so the current rate is bounded again.
    clampTiming(rate_);
}

void CameraSession::setPosition(int x, int y) {
    aoiX_ = roundDown(std::clamp(x, 0, camera_.width - aoiW_), camera_.xStep);
    aoiY_ = roundDown(std::clamp(y, 0, camera_.height - aoiH_), camera_.yStep);
}

void CameraSession::setClock(int mhz) {
    clock_ = std::clamp(mhz, camera_.clockMin, camera_.clockMax);
    clampTiming(rate_);
}

double CameraSession::setRate(double rate) {
    clampTiming(rate);
    return rate_;
}

double CameraSession::setExposure(double ms) {
    // Stored unbounded; clampTiming then limits it to [kMinExposure, frame time], so asking 30 ms
    // at 50 frames/s returns 20.
    exposure_ = ms;
    clampTiming(rate_);
    return exposure_;
}

CameraSession::Memory* CameraSession::allocate(int width, int height, int bitsPerPixel) {
    // Bytes per pixel is bitsPerPixel / 8, so 24 gives 3; the `()` zero-fills the buffer. Ids
    // count up from 1, so 0 can stand for no memory.
    const size_t bytes = static_cast<size_t>(width) * height * (bitsPerPixel / 8);
    Memory m{nextMemoryId_++, width, height, bitsPerPixel, std::unique_ptr<char[]>(new char[bytes]()),
             std::nullopt};
    memories_.push_back(std::move(m));
    // The Memory may move when memories_ grows or shrinks, but its data buffer does not, so
    // callers find it again by id and data.
    return &memories_.back();
}

CameraSession::Memory* CameraSession::byId(int id) {
    for (auto& m : memories_)
        if (m.id == id)
            return &m;
    return nullptr;
}

CameraSession::Memory* CameraSession::find(const char* data, int id) {
    Memory* m = byId(id);
    return (m && m->data.get() == data) ? m : nullptr;
}

void CameraSession::release(Memory* memory) {
    // Copied first because erase_if destroys *memory; clearing activeId_ and lastId_ keeps later
    // lookups off the released id.
    const int id = memory->id;
    std::erase(sequence_, id);
    if (activeId_ == id)
        activeId_ = 0;
    if (lastId_ == id)
        lastId_ = 0;
    std::erase_if(memories_, [id](const Memory& m) { return m.id == id; });
}

CameraSession::Memory* CameraSession::latest(bool freeRunning) {
    Memory* target = nullptr;
    if (!sequence_.empty())
        target = byId(sequence_[sequencePos_ % sequence_.size()]);
    else if (activeId_ != 0)
        target = byId(activeId_);

    if (capturing_ && target) {
        const auto now = std::chrono::steady_clock::now();
        int64_t number = dueNumber(now);
        if (freeRunning) {
            // Each call's image is the one due now.
            number = latest_ + 1;
            // start_ moves so that this image is due now, keeping nextDue() one period ahead.
            start_ = now - number * period();
        }
        // Asked again within the same period, the image already made is returned without
        // rendering.
        if (number > latest_) {
            produce(*target, number);
            latest_ = number;
            lastId_ = target->id;
            if (!sequence_.empty())
                ++sequencePos_;
        }
    }
    // The memory of the last image made, which in a sequence is not the next target.
    if (lastId_ != 0)
        return byId(lastId_);
    return target;
}

void CameraSession::produce(Memory& target, int64_t number) {
    const int bytesPerPixel = target.bitsPerPixel / 8;
    // Colour only in RGB24 mode on a colour camera into 3-byte pixels.
    const bool color = colorMode == ZK_CM_RGB24 && camera_.color && bytesPerPixel == 3;
    const int width = std::min(aoiW_, target.width);
    const int height = std::min(aoiH_, target.height);
    // Of the same scene as the image before, only the frame number and the marker change: the
    // rest of the memory holds them already, as a camera would write them again.
    const Memory::Scene scene{aoiX_, aoiY_, width, height, color, tone};
    pattern_->render(reinterpret_cast<uint8_t*>(target.data.get()), target.width, bytesPerPixel, color, aoiX_,
                     aoiY_, width, height, static_cast<uint64_t>(number), tone, target.scene == scene);
    target.scene = scene;
}

} // namespace zeko::sim
