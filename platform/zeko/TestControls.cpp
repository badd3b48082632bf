/*
 * Carries out the test controls against the shared camera inventory, film writers, call journal
 * and settings. Every method here that reads or changes the cameras takes the inventory's lock and
 * holds it for its whole body, and that same lock guards the kept description error. The setting
 * setters take no lock, since each setting is an atomic. reset works in a fixed order: it closes
 * cameras and films, clears the journal, failures and settings, reopens and watches the state
 * folder, loads the parsed descriptions, and only then reports a mistake in them.
 */
#include "platform/zeko/TestControls.h"

#include "platform/zeko/RecordBytes.h"
#include "platform/zeko/SerialInterface.h"
#include "platform/zeko/zeko_api.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zeko::sim {

// Only references are kept, so the inventory, writers, journal and settings must all outlive these
// controls.
TestControls::TestControls(CameraInventory& inventory, FilmWriters& films, CallJournal& journal,
                           SimulatorSettings& settings)
    : inventory_(inventory), films_(films), journal_(journal), settings_(settings) {}

int TestControls::reset(const std::string* descriptionText) {
    // The lock spans the whole reset, so no call that takes the inventory's lock can see the
    // cameras between closing and loading.
    auto lock = inventory_.lock();
    inventory_.closeAll();
    films_.closeAll();
    // A program killed while it served a COM port left the port's link behind, pointing at a
    // pseudo-terminal number that the next process to ask for one gets.
    SerialInterface::removeOrphanedLinks();
    inventory_.nextGeneration();
    journal_.clear();
    journal_.clearFailures();
    settings_.restoreDefaults();
    inventory_.clearAdapterDhcp();
    inventory_.state().open(StateStore::defaultFolder());
    // This must follow the open above, because it watches the folder that the freshly opened state
    // reports.
    inventory_.changes().watch(inventory_.state().folder());

    std::vector<CameraDescription> descriptions;
    // This is cleared before any parsing, so an earlier reset's message never outlives a good
    // description, and parse starts from an empty error text.
    descriptionError_.clear();
    if (descriptionText) {
        descriptions = CameraDescription::parse(*descriptionText, descriptionError_);
    } else if (const char* file = std::getenv("ZEKO_SIM_CAMERAS"); file && *file) {
        std::ifstream in(file);
        if (!in) {
            // With an unreadable file, descriptions stays empty, so the load below serves no
            // camera.
            descriptionError_ = std::string(file) + ": cannot be read";
        } else {
            std::ostringstream text;
            text << in.rdbuf();
            descriptions = CameraDescription::parse(text.str(), descriptionError_);
            if (!descriptionError_.empty())
                descriptionError_ = std::string(file) + ": " + descriptionError_;
        }
    } else {
        descriptions = CameraDescription::defaults();
    }
    // Loading runs on every path, mistakes included, with whatever list was obtained, before the
    // error is checked.
    inventory_.load(descriptions);
    if (!descriptionError_.empty()) {
        // The programs have no other channel for it; no camera is served until it is mended.
        std::fprintf(stderr, "zeko camera simulator: %s\n", descriptionError_.c_str());
        return ZK_INVALID_PARAMETER;
    }
    return ZK_SUCCESS;
}

std::string TestControls::descriptionError() {
    // The text is copied while the lock is held, so a concurrent reset cannot change it mid-copy.
    auto lock = inventory_.lock();
    return descriptionError_;
}

std::string TestControls::statePath() {
    auto lock = inventory_.lock();
    return inventory_.state().path();
}

int TestControls::cameraCount() {
    auto lock = inventory_.lock();
    return static_cast<int>(inventory_.cameras().size());
}

int TestControls::cameraAt(int index, ZkSimCamera& out) {
    auto lock = inventory_.lock();
    // Both a negative index and one at or past the camera count are refused.
    if (index < 0 || static_cast<size_t>(index) >= inventory_.cameras().size())
        return ZK_INVALID_PARAMETER;
    const CameraInventory::Camera& c = inventory_.cameras()[static_cast<size_t>(index)];
    const CameraDescription& d = c.description;
    // The whole struct is zeroed first, so any field not set below reads as zero.
    out = ZkSimCamera{};
    out.deviceId = d.deviceId;
    out.cameraId = inventory_.cameraId(c);
    putText(out.serial, 0, sizeof out.serial, d.serial);
    putText(out.model, 0, sizeof out.model, d.model);
    putText(out.sensorName, 0, sizeof out.sensorName, d.sensorName);
    out.maxWidth = d.width;
    out.maxHeight = d.height;
    out.color = d.color;
    out.gige = d.gige();
    out.xStep = d.xStep;
    out.yStep = d.yStep;
    out.clockMin = d.clockMin;
    out.clockMax = d.clockMax;
    out.clockDefault = d.clockDefault;
    out.defaultRate = d.defaultRate;
    out.connected = c.connected;
    // A non-zero handle is what marks a camera as opened.
    out.open = c.handle != 0;
    return ZK_SUCCESS;
}

int TestControls::setCameraConnected(uint32_t deviceId, bool connected) {
    auto lock = inventory_.lock();
    // A device id unknown to the inventory gives ZK_DEVICE_NOT_FOUND.
    return inventory_.setConnected(deviceId, connected) ? ZK_SUCCESS : ZK_DEVICE_NOT_FOUND;
}

void TestControls::setDelays(int clockSearchMs, int firmwareMs) {
    // Negative delays become 0; for example, -5 ms is stored as 0.
    settings_.clockSearchMs = std::max(0, clockSearchMs);
    settings_.firmwareMs = std::max(0, firmwareMs);
}

void TestControls::setDriverCapabilities(uint32_t capabilities, uint32_t idleOptions) {
    settings_.capabilities = capabilities;
    settings_.idleOptions = idleOptions;
}

} // namespace zeko::sim
