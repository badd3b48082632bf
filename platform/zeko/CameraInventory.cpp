/*
 * Keeps the simulated cameras, the sessions opened on them and the values they keep, and shows
 * other processes who holds which camera through a write lock on one lock file per camera in the
 * state folder. A camera is claimed (lock taken, file touched) before an open or a firmware load.
 * The claim is released when its handle closes, or when a load with no open after it ends.
 * holder() checks this process's own fields before probing the file, because probing our own lock
 * file would drop the claim. Values stored in the state file replace the description's when
 * present and well formed. Handles key both sessions_ and serialInterfaces_, and each session
 * keeps its camera's position in cameras_.
 */
#include "platform/zeko/CameraInventory.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zeko::sim {

void CameraInventory::load(const std::vector<CameraDescription>& descriptions) {
    cameras_.clear();
    for (const auto& d : descriptions) {
        Camera c;
        c.description = d;
        // The connected flag is copied out so that setConnected can change it later while the
        // description stays as loaded.
        c.connected = d.connected;
        cameras_.push_back(std::move(c));
    }
    // Counts a change in the counter that getChangeCount reports, so callers see that the camera
    // list was replaced.
    changes_.count();
}

CameraInventory::Camera* CameraInventory::byDeviceId(uint32_t deviceId) {
    for (auto& c : cameras_)
        if (c.connected && c.description.deviceId == deviceId)
            return &c;
    return nullptr;
}

CameraInventory::Camera* CameraInventory::byMac(const uint8_t* mac) {
    for (auto& c : cameras_)
        if (c.connected && c.description.gige() && std::memcmp(c.description.mac.data(), mac, 6) == 0)
            return &c;
    return nullptr;
}

std::string CameraInventory::lockPath(const Camera& camera) const {
    return state_.folder() + "/zeko_sim_cam_" + camera.description.serial + ".lock";
}

CameraInventory::Holder CameraInventory::holder(const Camera& camera) {
    // A probe of our own claim's file would end the claim: closing any descriptor of a file drops
    // the process's locks on it.
    if (camera.handle != 0 || camera.busy || camera.lockFd >= 0)
        return Holder::Here;
    if (camera.description.inUseElsewhere)
        return Holder::Elsewhere;
    // Another process holds the camera when it holds a lock on the camera's lock file.
    const int fd = ::open(lockPath(camera).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Holder::None;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // F_GETLK with l_len left at 0 asks about the whole file. It reports F_UNLCK when no other
    // process holds a conflicting lock. Locks held by this process never conflict with its own
    // probe, which is one more reason the own-claim case returns before this.
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked ? Holder::Elsewhere : Holder::None;
}

bool CameraInventory::setConnected(uint32_t deviceId, bool connected) {
    for (auto& c : cameras_) {
        if (c.description.deviceId != deviceId)
            continue;
        c.connected = connected;
        changes_.count();
        // An unplugged camera's handles fail until they are closed; its memory stays valid till then.
        if (!connected && c.handle != 0) {
            if (auto it = sessions_.find(c.handle); it != sessions_.end())
                it->second->unplugged = true;
        }
        return true;
    }
    return false;
}

int CameraInventory::loadFirmware(Camera& camera, std::unique_lock<std::mutex>& lock,
                                  const SimulatorSettings& settings, bool thenOpen) {
    if (!claim(camera))
        return ZK_CANT_OPEN_DEVICE;
    camera.busy = true;
    // Snapshot of the reset count: a reset during the unlocked waits bumps generation_ through
    // nextGeneration().
    const uint64_t generation = generation_;
    lock.unlock();
    // busy stays set while the lock is let go, so holder() reports Here and no other call takes
    // the camera.
    std::this_thread::sleep_for(std::chrono::milliseconds(settings.firmwareMs));
    lock.lock();
    // A camera that stopped answering: the load goes on until it answers again or is reset.
    while (generation == generation_ && settings.firmwareHeld) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock.lock();
    }
    // A reset closed the claim with every other and replaced the cameras.
    if (generation != generation_)
        return ZK_DEVICE_NOT_FOUND;
    camera.busy = false;
    if (!thenOpen)
        release(camera);
    return ZK_SUCCESS;
}

bool CameraInventory::claim(Camera& camera) {
    if (camera.lockFd >= 0)
        return true;
    state_.ensureFolder();
    const int fd = ::open(lockPath(camera).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLK does not wait: a lock held by another process fails at once and the descriptor is
    // closed.
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    // Taking a lock tells a folder's watchers nothing; a touch of its file does.
    ::futimens(fd, nullptr);
    camera.lockFd = fd;
    return true;
}

void CameraInventory::release(Camera& camera) {
    if (camera.lockFd >= 0)
        ::close(camera.lockFd);
    camera.lockFd = -1;
}

uint32_t CameraInventory::open(Camera& camera) {
    if (!claim(camera))
        return 0;
    uint32_t h = nextHandle_++;
    // After a wrap, for example nextHandle_ at 0xFFFFFFFF, that handle is given out and the
    // counter becomes 0. The next open then skips 0 and takes 1. A handle still in sessions_ is
    // skipped the same way.
    if (h == 0 || sessions_.count(h))
        h = nextHandle_++; // after a wrap: 0 means no camera to every caller
    sessions_[h] =
        std::make_unique<CameraSession>(camera.description, static_cast<size_t>(&camera - cameras_.data()));
    camera.handle = h;
    serveSerialInterface(camera, h);
    return h;
}

void CameraInventory::serveSerialInterface(const Camera& camera, uint32_t handle) {
    // An offset of -99 gives COM1 and 156 gives COM256; the stored offset is read through
    // comportOffset().
    const int comNumber = 100 + comportOffset(camera);
    if (!camera.description.gige() || comNumber < 1 || comNumber > 256)
        return;
    auto port =
        std::make_unique<SerialInterface>(static_cast<uint32_t>(comNumber), camera.description.serialLine);
    // The port is only kept when it is serving; otherwise it is dropped and the open still
    // succeeds.
    if (port->serving())
        serialInterfaces_[handle] = std::move(port);
}

CameraSession* CameraInventory::session(uint32_t handle) {
    const auto it = sessions_.find(handle);
    // An unplugged session stays in the map, so close() can still find and free it.
    if (it == sessions_.end() || it->second->unplugged)
        return nullptr;
    return it->second.get();
}

void CameraInventory::unlock(Camera& camera) {
    release(camera);
    camera.handle = 0;
}

bool CameraInventory::close(uint32_t handle) {
    const auto it = sessions_.find(handle);
    if (it == sessions_.end())
        return false;
    const size_t index = it->second->cameraIndex();
    // After load() replaced the cameras, the index may be out of range or may belong to another
    // camera. Only a camera that still carries this handle is unlocked.
    if (index < cameras_.size() && cameras_[index].handle == handle)
        unlock(cameras_[index]);
    sessions_.erase(it);
    serialInterfaces_.erase(handle);
    return true;
}

void CameraInventory::closeAll() {
    for (auto& c : cameras_)
        unlock(c);
    sessions_.clear();
    serialInterfaces_.clear();
}

uint32_t CameraInventory::persisted(const Camera& camera, const char* key, uint32_t fallback) const {
    return state_.getU32(section(camera), key, fallback);
}

uint32_t CameraInventory::cameraId(const Camera& camera) const {
    return persisted(camera, "camera_id", camera.description.cameraId);
}

int16_t CameraInventory::comportOffset(const Camera& camera) const {
    const std::string text = state_.get(section(camera), "comport_offset", "");
    // An absent or empty value keeps the description's offset rather than parsing as 0.
    if (text.empty())
        return camera.description.comportOffset;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Trailing text such as "12x" or values outside -99..156 fall back to the description, so the
    // COM number stays within 1..256.
    if (*end != '\0' || value < -99 || value > 156)
        return camera.description.comportOffset;
    return static_cast<int16_t>(value);
}

std::array<uint8_t, 64> CameraInventory::eeprom(const Camera& camera) const {
    std::array<uint8_t, 64> out{};
    const std::string text = state_.get(section(camera), "eeprom", "");
    auto nibble = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    // 128 hex digits are exactly 64 bytes, and digits of either case are accepted. For example, a
    // text beginning "0Aff" gives bytes 0x0A and 0xFF.
    const bool valid =
        text.size() == 128 && std::all_of(text.begin(), text.end(), [&](char c) { return nibble(c) >= 0; });
    if (valid) {
        for (size_t i = 0; i < 64; ++i)
            out[i] = static_cast<uint8_t>(nibble(text[2 * i]) * 16 + nibble(text[2 * i + 1]));
    } else {
        // A description EEPROM shorter than 64 bytes leaves the remaining bytes zero.
        std::memcpy(out.data(), camera.description.eeprom.data(),
                    std::min<size_t>(64, camera.description.eeprom.size()));
    }
    return out;
}

bool CameraInventory::persist(const Camera& camera, const StateStore::Section& values) {
    return state_.set(section(camera), values);
}

bool CameraInventory::adapterDhcp(const std::string& adapterMac) const {
    const auto it = adapterDhcp_.find(adapterMac);
    // An adapter that was never set reports false.
    return it != adapterDhcp_.end() && it->second;
}

} // namespace zeko::sim
