/*
 * Simulates a camera driver's API by answering each call from a shared CameraInventory and the
 * settings. Each public method passes its journal name, integer arguments and floating arguments
 * to call or sessionCall, which run the lambda; sessionCall's lambda receives the CameraSession
 * for the handle. Any code that reaches the inventory or a session first takes inventory_.lock().
 * waitForImage and optimizeClock drop that lock while they sleep, so other threads can keep
 * working on the same camera. A handle comes from initCamera and ends with exitCamera. In between,
 * image memory is allocated, made active or queued, and then read back through latestImage or
 * waitForImage.
 */
#include "platform/zeko/CameraModelCalls.h"

#include "platform/zeko/RecordBytes.h"
#include "platform/zeko/zeko_api.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace zeko::sim {

CameraModelCalls::CameraModelCalls(CameraInventory& inventory, CallJournal& journal,
                                   const SimulatorSettings& settings)
    : ApiCalls(inventory, journal, settings) {}

// ---------------------------------------------------------------------------------------------
// Opening and closing

int CameraModelCalls::initCamera(uint32_t* handle, void*) {
    // The requested value is read for the journal before the body checks the pointer, so a null
    // pointer is logged as -1.
    return call("zk_InitCamera", {handle ? static_cast<long long>(*handle) : -1}, {}, [&]() -> int {
        if (!handle)
            return ZK_INVALID_PARAMETER;
        auto lock = inventory_.lock();
        // The inventory state is refreshed before any camera is chosen.
        inventory_.state().refresh();
        const uint32_t request = *handle;
        CameraInventory::Camera* camera = nullptr;
        bool load = false;
        // Zero takes the first connected camera that is not in use, in inventory order, and fails
        // only when every camera is busy or disconnected.
        if (request == 0) {
            for (auto& c : inventory_.cameras()) {
                if (c.connected && !inventory_.inUse(c)) {
                    camera = &c;
                    break;
                }
            }
            if (!camera)
                return ZK_NO_CAMERA_FOUND;
        } else if (request & ZK_USE_DEVICE_ID) {
            // Besides the device-id flag, only the starter-firmware flag and the low 15 bits may
            // be set. For example, ZK_USE_DEVICE_ID | 5 addresses device id 5, and any other high
            // bit is rejected.
            if (request & ~(ZK_USE_DEVICE_ID | ZK_ALLOW_STARTER_FW_UPLOAD | 0x7FFFu))
                return ZK_INVALID_PARAMETER;
            camera = inventory_.byDeviceId(request & 0x7FFF);
            load = request & ZK_ALLOW_STARTER_FW_UPLOAD;
        } else if (request <= 254) {
            for (auto& c : inventory_.cameras())
                if (c.connected && inventory_.cameraId(c) == request) {
                    camera = &c;
                    break;
                }
        } else {
            return ZK_INVALID_PARAMETER;
        }
        if (!camera)
            return ZK_DEVICE_NOT_FOUND;
        // A camera addressed by id that is already open is refused, whereas request 0 skips busy
        // cameras.
        if (inventory_.inUse(*camera))
            return ZK_CANT_OPEN_DEVICE;

        const CameraDescription& d = camera->description;
        const uint32_t driverStarter = d.driverStarterFirmware;
        // Only GigE cameras whose deviceType is -127 or -124 are checked for an outdated starter
        // firmware on every open.
        const bool starterKind = d.gige() && (d.deviceType == -127 || d.deviceType == -124);
        // Compares the stored starter_fw value, read with the description's starterFirmware as the
        // fallback argument, against the driver's version.
        const bool outdated =
            starterKind && inventory_.persisted(*camera, "starter_fw", d.starterFirmware) != driverStarter;
        // Addressed by device id, an outdated camera is opened only when the caller allows the load;
        // the first available camera loads it on its own, as the driver does.
        if (outdated && (request & ZK_USE_DEVICE_ID) && !load)
            return ZK_STARTER_FW_UPLOAD_NEEDED;
        // A load also runs when the caller set the load flag and any GigE camera's stored version
        // differs, even outside the two device types above.
        if (outdated || (load && d.gige() &&
                         inventory_.persisted(*camera, "starter_fw", d.starterFirmware) != driverStarter)) {
            // The held lock is handed to loadFirmware, and any result other than success is
            // returned unchanged.
            if (const int loaded = inventory_.loadFirmware(*camera, lock, settings_, true);
                loaded != ZK_SUCCESS)
                return loaded;
            // Recording the driver's version makes the next open see the camera as current, so it
            // does not load again.
            inventory_.persist(*camera, {{"starter_fw", std::to_string(driverStarter)}});
            // The camera can drop its connection during the load. It is then released and reported
            // as not found.
            if (!camera->connected) {
                inventory_.release(*camera);
                return ZK_DEVICE_NOT_FOUND;
            }
        }
        // open returns 0 on failure. *handle is written only on success, so a failed call leaves
        // the caller's request value in place.
        const uint32_t h = inventory_.open(*camera);
        if (h == 0)
            return ZK_CANT_OPEN_DEVICE;
        *handle = h;
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::exitCamera(uint32_t handle) {
    return call("zk_ExitCamera", {handle}, {}, [&]() -> int {
        auto lock = inventory_.lock();
        // close reports false for a handle it does not know.
        if (!inventory_.close(handle))
            return ZK_INVALID_CAMERA_HANDLE;
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::getSensorInfo(uint32_t handle, void* info) {
    return sessionCall(handle, "zk_GetSensorInfo", {handle}, {}, [&](CameraSession& s) -> int {
        if (!info)
            return ZK_INVALID_PARAMETER;
        // The whole ZK_SENSORINFO_SIZE block is zeroed first, so every field not written below
        // reads as zero. The name gets a 32-byte field.
        std::memset(info, 0, ZK_SENSORINFO_SIZE);
        putText(info, ZK_SENSORINFO_NAME, 32, s.camera().sensorName);
        put<uint32_t>(info, ZK_SENSORINFO_MAX_WIDTH, static_cast<uint32_t>(s.camera().width));
        put<uint32_t>(info, ZK_SENSORINFO_MAX_HEIGHT, static_cast<uint32_t>(s.camera().height));
        return ZK_SUCCESS;
    });
}

// ---------------------------------------------------------------------------------------------
// Capture and image memory

int CameraModelCalls::captureVideo(uint32_t handle, int wait, bool start) {
    // One method serves both starting and stopping; start picks the journal name. wait is only
    // logged.
    return sessionCall(handle, start ? "zk_CaptureVideo" : "zk_StopLiveVideo", {handle, wait}, {},
                       [&](CameraSession& s) -> int {
                           s.setCapturing(start);
                           return ZK_SUCCESS;
                       });
}

int CameraModelCalls::allocImageMem(uint32_t handle, int width, int height, int bpp, char** memory, int* id) {
    return sessionCall(handle, "zk_AllocImageMem", {handle, width, height, bpp}, {},
                       [&](CameraSession& s) -> int {
                           // Outputs must be non-null, each dimension must be 1 to 16384, and bpp
                           // must be 8 or 24. For example, 640×480 at 24 is accepted, while bpp 16
                           // or width 0 is rejected.
                           if (!memory || !id || width < 1 || height < 1 || width > 16384 || height > 16384 ||
                               (bpp != 8 && bpp != 24))
                               return ZK_INVALID_PARAMETER;
                           // The buffer stays in the session's Memory; the caller receives only
                           // its raw pointer and the id it was given.
                           CameraSession::Memory* m = s.allocate(width, height, bpp);
                           *memory = m->data.get();
                           *id = m->id;
                           return ZK_SUCCESS;
                       });
}

int CameraModelCalls::memoryCall(const char* function, uint32_t handle, char* memory, int id) {
    // One body serves three functions, chosen by name: zk_SetImageMem, zk_AddToSequence, and any
    // other name, which releases the memory.
    return sessionCall(handle, function, {handle, id}, {}, [&](CameraSession& s) -> int {
        CameraSession::Memory* m = s.find(memory, id);
        if (!m)
            return ZK_INVALID_MEMORY_POINTER;
        if (std::strcmp(function, "zk_SetImageMem") == 0)
            s.setActive(m);
        else if (std::strcmp(function, "zk_AddToSequence") == 0)
            s.addToSequence(m);
        else
            s.release(m);
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::clearSequence(uint32_t handle) {
    return sessionCall(handle, "zk_ClearSequence", {handle}, {}, [&](CameraSession& s) -> int {
        s.clearSequence();
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::latestImage(uint32_t handle, int* number, char** memory, char** last) {
    // The outputs are cleared before anything can fail, so on every error path the caller reads 0
    // and null pointers.
    return call("zk_fn70", {handle}, {}, [&]() -> int {
        // The caller does not check the result: null outputs are its only protection.
        if (number)
            *number = 0;
        if (memory)
            *memory = nullptr;
        if (last)
            *last = nullptr;
        auto lock = inventory_.lock();
        CameraSession* s = inventory_.session(handle);
        if (!s)
            return ZK_INVALID_CAMERA_HANDLE;
        // The free-running setting is passed to latest on each call, so the result depends on the
        // current value of that setting.
        CameraSession::Memory* m = s->latest(settings_.freeRunning);
        if (!m)
            return ZK_INVALID_MEMORY_POINTER;
        if (number)
            *number = m->id;
        if (memory)
            *memory = m->data.get();
        if (last)
            *last = m->data.get();
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::waitForImage(uint32_t handle, int64_t after, int timeoutMs, int64_t* number,
                                   char** memory) {
    // Polls until an image numbered above after exists. With after = 41 and latestNumber 42, the
    // call returns 42 at once. A timeout of 0 checks once and then times out.
    return call("zk_WaitForImage", {handle, after, timeoutMs}, {}, [&]() -> int {
        if (timeoutMs < 0)
            return ZK_INVALID_PARAMETER;
        // The deadline is fixed once, so repeated wake-ups never extend the total wait beyond
        // timeoutMs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            auto lock = inventory_.lock();
            // The session is looked up again on every round, because the handle may have been
            // closed while this thread slept.
            CameraSession* s = inventory_.session(handle);
            if (!s)
                return ZK_INVALID_CAMERA_HANDLE;
            CameraSession::Memory* m = s->latest(settings_.freeRunning);
            const int64_t made = s->latestNumber();
            // A negative latestNumber means no image has been numbered yet, so it never satisfies
            // the wait, even when after is negative.
            if (m && made >= 0 && made > after) {
                if (number)
                    *number = made;
                if (memory)
                    *memory = m->data.get();
                return ZK_SUCCESS;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                return ZK_TIMED_OUT;
            // The next image is due by the camera's clock (made by whichever call comes first
            // then): the waiter sleeps until that moment, without the lock, and looks again.
            const auto wake =
                s->capturing() && m ? std::min(deadline, std::max(now, s->nextDue())) : deadline;
            // wake lies between now and the deadline. Without capture or memory the thread sleeps
            // straight to the deadline and then returns timed out.
            lock.unlock();
            std::this_thread::sleep_until(wake);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Image parameters

int CameraModelCalls::accept(const char* function, uint32_t handle, std::initializer_list<long long> args) {
    // Only checks that the handle is open; the logged arguments have no effect on any session.
    return call(function, args, {}, [&]() -> int {
        auto lock = inventory_.lock();
        return inventory_.session(handle) ? ZK_SUCCESS : ZK_INVALID_CAMERA_HANDLE;
    });
}

int CameraModelCalls::setColorMode(uint32_t handle, int mode) {
    return sessionCall(handle, "zk_SetColorMode", {handle, mode}, {}, [&](CameraSession& s) -> int {
        // A query returns the current mode as the result itself, not as a status code.
        if (mode == ZK_GET_CURRENT)
            return s.colorMode;
        if (mode != ZK_CM_RGB24 && mode != ZK_CM_MONO8)
            return ZK_INVALID_PARAMETER;
        s.colorMode = mode;
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::setGamma(uint32_t handle, int gamma) {
    return sessionCall(handle, "zk_SetGamma", {handle, gamma}, {}, [&](CameraSession& s) -> int {
        // Out-of-range values are clamped rather than rejected: 5000 is stored as 1000, and 0 as
        // 1.
        s.tone.gamma = std::clamp(gamma, 1, 1000);
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::setPixelClock(uint32_t handle, int clock) {
    return sessionCall(handle, "zk_SetPixelClock", {handle, clock}, {}, [&](CameraSession& s) -> int {
        s.setClock(clock);
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::setBrightness(uint32_t handle, int brightness) {
    return sessionCall(handle, "zk_SetBrightness", {handle, brightness}, {}, [&](CameraSession& s) -> int {
        if (brightness == ZK_GET_CURRENT)
            return s.tone.brightness;
        // Clamped like gamma, so 300 is stored as 255 with a success result.
        s.tone.brightness = std::clamp(brightness, 0, 255);
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::setHardwareGain(uint32_t handle, int master, int red, int green, int blue) {
    return sessionCall(handle, "zk_SetHardwareGain", {handle, master, red, green, blue}, {},
                       [&](CameraSession& s) -> int {
                           Tone& t = s.tone;
                           // A query code in master returns that single stored gain as the result,
                           // and the other arguments are ignored.
                           switch (master) {
                           case ZK_GET_CURRENT:
                               return t.masterGain;
                           case ZK_GET_RED_GAIN:
                               return t.redGain;
                           case ZK_GET_GREEN_GAIN:
                               return t.greenGain;
                           case ZK_GET_BLUE_GAIN:
                               return t.blueGain;
                           default:
                               break;
                           }
                           // An error comes only when master itself is 0x8000 or more. Master 150
                           // is accepted and stored as 100, and red 250 as 100.
                           if (master > 100 || red > 100 || green > 100 || blue > 100) {
                               if (master >= 0x8000)
                                   return ZK_INVALID_PARAMETER;
                           }
                           // A negative gain (the settings' -1 for "automatic") leaves that gain as it is.
                           if (master >= 0)
                               t.masterGain = std::min(master, 100);
                           if (red >= 0)
                               t.redGain = std::min(red, 100);
                           if (green >= 0)
                               t.greenGain = std::min(green, 100);
                           if (blue >= 0)
                               t.blueGain = std::min(blue, 100);
                           return ZK_SUCCESS;
                       });
}

int CameraModelCalls::setAutoParameter(uint32_t handle, int code, double* value1, double* value2) {
    // Absent doubles are logged as NaN so that the journal still records two values.
    return sessionCall(handle, "zk_SetAutoParameter", {handle, code},
                       {value1 ? *value1 : NAN, value2 ? *value2 : NAN}, [&](CameraSession& s) -> int {
                           switch (code) {
                           case ZK_SET_ENABLE_AUTO_GAIN:
                               if (!value1)
                                   return ZK_INVALID_PARAMETER;
                               s.autoGain = *value1 != 0.0;
                               return ZK_SUCCESS;
                           case ZK_GET_ENABLE_AUTO_GAIN:
                               if (!value1)
                                   return ZK_INVALID_PARAMETER;
                               *value1 = s.autoGain ? 1.0 : 0.0;
                               return ZK_SUCCESS;
                           case ZK_SET_ENABLE_AUTO_WHITEBALANCE:
                               if (!value1)
                                   return ZK_INVALID_PARAMETER;
                               s.tone.whiteBalance = *value1 != 0.0;
                               return ZK_SUCCESS;
                           // These codes are accepted but change nothing in the session.
                           case ZK_SET_AUTO_REFERENCE:
                           case ZK_SET_ENABLE_AUTO_SHUTTER:
                               return ZK_SUCCESS;
                           // This includes any query code other than the auto-gain one.
                           default:
                               return ZK_INVALID_PARAMETER;
                           }
                       });
}

int CameraModelCalls::setAOI(uint32_t handle, int code, int* x, int* y, int* width, int* height) {
    // Coordinates are read for the journal only on a complete set request, so a get with
    // output-only pointers logs zeros.
    const bool set = code == ZK_SET_AOI && x && y && width && height;
    return sessionCall(handle, "zk_SetAOI",
                       {handle, code, set ? *x : 0, set ? *y : 0, set ? *width : 0, set ? *height : 0}, {},
                       [&](CameraSession& s) -> int {
                           // Every pointer is required, even for a get, where all four are
                           // outputs.
                           if (!x || !y || !width || !height)
                               return ZK_INVALID_PARAMETER;
                           if (code == ZK_GET_AOI) {
                               *x = s.aoiX();
                               *y = s.aoiY();
                               *width = s.aoiWidth();
                               *height = s.aoiHeight();
                               return ZK_SUCCESS;
                           }
                           if (code != ZK_SET_AOI)
                               return ZK_INVALID_PARAMETER;
                           // Moving to the origin first means setSize is applied with the area at
                           // 0,0. The requested position is applied only after the new size.
                           s.setPosition(0, 0);
                           s.setSize(*width, *height);
                           s.setPosition(*x, *y);
                           return ZK_SUCCESS;
                       });
}

int CameraModelCalls::setImageSize(uint32_t handle, int width, int height) {
    return sessionCall(handle, "zk_SetImageSize", {handle, width, height}, {}, [&](CameraSession& s) -> int {
        // Only the upper bound is checked here; smaller and negative values go straight to
        // setSize.
        if (width >= 0x8000 || height >= 0x8000)
            return ZK_INVALID_PARAMETER;
        s.setSize(width, height);
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::setImagePos(uint32_t handle, int x, int y) {
    return sessionCall(handle, "zk_SetImagePos", {handle, x, y}, {}, [&](CameraSession& s) -> int {
        // Query codes in x return step sizes or the largest position. For a sensor 1280 wide with
        // an AOI 640 wide, the maximum x is 640.
        switch (x) {
        case ZK_GET_POS_X_STEP:
            return s.camera().xStep;
        case ZK_GET_POS_Y_STEP:
            return s.camera().yStep;
        case ZK_GET_POS_X_MAX:
            return s.camera().width - s.aoiWidth();
        case ZK_GET_POS_Y_MAX:
            return s.camera().height - s.aoiHeight();
        default:
            break;
        }
        if (x >= 0x8000 || y >= 0x8000)
            return ZK_INVALID_PARAMETER;
        s.setPosition(x, y);
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::setFrameRate(uint32_t handle, double rate, double* newRate) {
    return sessionCall(handle, "zk_SetFrameRate", {handle}, {rate}, [&](CameraSession& s) -> int {
        // Queries are recognised by exact equality with sentinel doubles. The default rate is
        // clamped into the range from kMinRate to the session's current maximum rate.
        if (rate == ZK_GET_FRAMERATE || rate == ZK_GET_DEFAULT_FRAMERATE) {
            if (!newRate)
                return ZK_INVALID_PARAMETER;
            *newRate = rate == ZK_GET_FRAMERATE
                           ? s.rate()
                           : std::clamp(s.camera().defaultRate, CameraSession::kMinRate, s.maxRate());
            return ZK_SUCCESS;
        }
        // NaN and infinities are rejected before they reach setRate. setRate returns the rate
        // actually obtained, which is reported only when newRate is given.
        if (!std::isfinite(rate))
            return ZK_INVALID_PARAMETER;
        const double obtained = s.setRate(rate);
        if (newRate)
            *newRate = obtained;
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::setExposureTime(uint32_t handle, double time, double* newTime) {
    return sessionCall(handle, "zk_SetExposureTime", {handle}, {time}, [&](CameraSession& s) -> int {
        if (time == ZK_GET_EXPOSURE_TIME) {
            if (!newTime)
                return ZK_INVALID_PARAMETER;
            *newTime = s.exposure();
            return ZK_SUCCESS;
        }
        // The same finite check as for the frame rate applies. setExposure returns the time
        // actually set.
        if (!std::isfinite(time))
            return ZK_INVALID_PARAMETER;
        const double obtained = s.setExposure(time);
        if (newTime)
            *newTime = obtained;
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::optimizeClock(uint32_t handle, int mode, int timeoutMs, int* clock, double* rate) {
    // Checks the handle, sleeps for clockSearchMs without the lock, and then checks again, because
    // the session may have closed meanwhile.
    return call("zk_fn407", {handle, mode, timeoutMs}, {}, [&]() -> int {
        if (!clock || !rate)
            return ZK_INVALID_PARAMETER;
        {
            auto lock = inventory_.lock();
            if (!inventory_.session(handle))
                return ZK_INVALID_CAMERA_HANDLE;
        }
        // The search is slow; the other thread keeps the camera meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(settings_.clockSearchMs.load()));
        // The result is always the camera's clockMax and the largest rate at that clock, whatever
        // the mode.
        auto lock = inventory_.lock();
        CameraSession* s = inventory_.session(handle);
        if (!s)
            return ZK_INVALID_CAMERA_HANDLE;
        *clock = s->camera().clockMax;
        *rate = s->maxRateAt(s->camera().clockMax);
        return ZK_SUCCESS;
    });
}

int CameraModelCalls::frameTimeRange(uint32_t handle, double* minimum, double* maximum, double* interval) {
    // Frame times are reciprocals of rates: a maximum rate of 50 gives a minimum of 0.02 s. The
    // interval is a fixed 10 µs.
    return sessionCall(handle, "zk_fn271", {handle}, {}, [&](CameraSession& s) -> int {
        if (!minimum || !maximum || !interval)
            return ZK_INVALID_PARAMETER;
        *minimum = 1.0 / s.maxRate();
        *maximum = 1.0 / CameraSession::kMinRate;
        *interval = 1e-5;
        return ZK_SUCCESS;
    });
}

} // namespace zeko::sim
