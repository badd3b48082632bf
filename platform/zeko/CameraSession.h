// One open camera: its adjustable state (area of interest, gains, timing), its image memories,
// and the frames produced into them. Not locked: the simulator serialises every call.
#pragma once

#include "platform/zeko/CameraDescription.h"
#include "platform/zeko/TestPattern.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zeko::sim {

class CameraSession {
public:
    struct Memory {
        int id;
        int width;
        int height;
        int bitsPerPixel;
        std::unique_ptr<char[]> data;
        // What the memory holds: an image of this area, mode and tone (none before the first).
        struct Scene {
            int x, y, width, height;
            bool color;
            Tone tone;
            bool operator==(const Scene&) const = default;
        };
        std::optional<Scene> scene;
    };

    CameraSession(const CameraDescription& camera, size_t cameraIndex);

    const CameraDescription& camera() const { return camera_; }
    size_t cameraIndex() const { return cameraIndex_; }

    // Area of interest; sizes and positions are clamped to the sensor and rounded down to the steps.
    int aoiX() const { return aoiX_; }
    int aoiY() const { return aoiY_; }
    int aoiWidth() const { return aoiW_; }
    int aoiHeight() const { return aoiH_; }
    void setSize(int width, int height);
    void setPosition(int x, int y);

    // Timing: the pixel clock (MHz) and the area bound the frame rate, the frame time the exposure (ms).
    int clock() const { return clock_; }
    void setClock(int mhz);
    // Never below the slowest rate the camera runs at, so that [kMinRate, maxRate()] is a range
    // even for a large sensor on a slow clock.
    double maxRate() const { return std::max(kMinRate, maxRateAt(clock_)); }
    double maxRateAt(int clockMHz) const;
    static constexpr double kMinRate = 0.5;
    double rate() const { return rate_; }
    double setRate(double rate);
    double exposure() const { return exposure_; }
    double setExposure(double ms);
    static constexpr double kMinExposure = 0.05;

    Tone tone;
    bool autoGain = false;
    int colorMode;
    bool unplugged = false;

    // Capture keeps the camera's own time: image n is due at the start plus n frame periods, the
    // numbers going on from the last image when capture starts again.
    bool capturing() const { return capturing_; }
    void setCapturing(bool on);

    // Image memory.
    Memory* allocate(int width, int height, int bitsPerPixel);
    Memory* find(const char* data, int id);
    void release(Memory* memory);
    void setActive(Memory* memory) { activeId_ = memory->id; }
    void addToSequence(Memory* memory) { sequence_.push_back(memory->id); }
    void clearSequence() { sequence_.clear(); }

    // The buffer holding the latest image. While capture runs, the newest image due is made into
    // it first when it is newer than the last one made (rendered when asked, as a camera would
    // have written it then): a caller late by several periods finds the images between gone. With
    // freeRunning every call makes the next image. Null without image memory.
    Memory* latest(bool freeRunning);
    // The number of the latest image made, -1 before the first.
    int64_t latestNumber() const { return latest_; }
    // When the image after the newest due one is due.
    std::chrono::steady_clock::time_point nextDue() const;

private:
    Memory* byId(int id);
    // Bounds the rate (`wanted`) and the exposure to what the clock and area allow.
    void clampTiming(double wanted);
    void produce(Memory& target, int64_t number);
    std::chrono::steady_clock::duration period() const;
    // The newest image due at `now` by the camera's clock.
    int64_t dueNumber(std::chrono::steady_clock::time_point now) const;

    CameraDescription camera_;
    size_t cameraIndex_;
    int aoiX_ = 0, aoiY_ = 0, aoiW_, aoiH_;
    int clock_;
    double rate_;
    double exposure_;

    std::vector<Memory> memories_;
    int nextMemoryId_ = 1;
    int activeId_ = 0;
    std::vector<int> sequence_;
    size_t sequencePos_ = 0;
    int lastId_ = 0;
    bool capturing_ = false;
    int64_t latest_ = -1;
    std::chrono::steady_clock::time_point start_; // when image 0 was (or would have been) due
    std::unique_ptr<TestPattern> pattern_;
};

} // namespace zeko::sim
