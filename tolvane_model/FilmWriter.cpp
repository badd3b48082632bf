/*
 * Runs one film's writes on a thread of its own. add, finish and setMaxSize only change the queue
 * and flags under the mutex and wake the thread. The thread takes one frame at a time, checks the
 * film's reported size against the limit, and writes the frame outside the lock. The loop ends in
 * one of two ways: finish was called and the queue is empty, or a frame reached the size limit or
 * threw. The thread then stops, closes and releases the film, sets closed and calls ended.
 */
#include "tolvane_model/FilmWriter.h"

#include "pemblon/core/Exception.h"
#include "platform/zeko/zeko_tools.h"

#include <algorithm>

namespace Tolvane_model {

// Capacity is raised to at least 1, so a queue of 0 still takes frames.
FilmWriter::FilmWriter(int filmId_, size_t capacity_, long maxSize_, ErrorOf errorOf_, Ended ended_)
    : filmId(filmId_), capacity(std::max<size_t>(1, capacity_)), errorOf(std::move(errorOf_)),
      ended(std::move(ended_)), maxSize(maxSize_) {
    // The thread starts in the body, after every member run uses has been built.
    thread = std::thread([this] { run(); });
}

FilmWriter::~FilmWriter() {
    // Queued frames are still written; join returns only after ended has run on the writer's
    // thread.
    finish();
    thread.join();
}

size_t FilmWriter::capacityFor(size_t frameBytes) {
    // About 64 MB of frames waiting at most: enough for a disk that stalls a few frames long.
    constexpr size_t budget = size_t(64) << 20;
    // For example, 320x240x3 bytes gives 291 frames, clamped to 4; a frame over 64 MB gives 0,
    // clamped to 1.
    return std::clamp<size_t>(budget / std::max<size_t>(frameBytes, 1), 1, 4);
}

bool FilmWriter::add(Frame frame) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // After finish or a self-ended film, every frame is refused, not only those beyond
        // capacity.
        if (finishing || endedByItself || queue.size() >= capacity)
            return false;
        queue.push_back(std::move(frame));
    }
    wake.notify_one();
    return true;
}

void FilmWriter::setMaxSize(long maxSize_) {
    std::lock_guard<std::mutex> lock(mutex);
    maxSize = maxSize_;
}

void FilmWriter::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        finishing = true;
    }
    wake.notify_one();
}

bool FilmWriter::hasEnded() const {
    std::lock_guard<std::mutex> lock(mutex);
    return endedByItself;
}

bool FilmWriter::isClosed() const {
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
}

bool FilmWriter::write(const std::vector<unsigned char>& frame, long limit) {
    float size = 0.0f;
    const int sized = zkavi_GetAVISize(filmId, &size);
    if (sized != 0 && sized != ZKAVI_NOTICE)
        throw errorOf("zkavi_GetAVISize", sized);
    // The film is full when size/1024 is not below limit: with limit 2048, size 2097151 is still
    // written, 2097152 is not.
    if (limit >= 0 && !(size / 1024.0f < static_cast<float>(limit)))
        return false;
    const int added = zkavi_AddFrame(filmId, reinterpret_cast<const char*>(frame.data()));
    if (added != 0 && added != ZKAVI_NOTICE)
        throw errorOf("zkavi_AddFrame", added);
    return true;
}

void FilmWriter::run() {
    std::shared_ptr<PBN::Exception> failure;
    bool byItself = false;
    for (;;) {
        Frame frame;
        long limit = -1;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return finishing || !queue.empty(); });
            // An empty queue with finishing set is the only normal exit, so frames queued before
            // finish are still written.
            if (queue.empty())
                break;
            frame = std::move(queue.front());
            queue.pop_front();
            // The limit is read under the lock for each frame, so setMaxSize takes effect from the
            // next frame.
            limit = maxSize;
        }
        try {
            // The write runs without the lock, so add, finish and the state queries never wait for
            // the disk.
            byItself = !write(*frame, limit);
        } catch (const PBN::Exception& e) {
            failure = std::make_shared<PBN::Exception>(e);
            byItself = true;
        }
        if (byItself) {
            std::lock_guard<std::mutex> lock(mutex);
            endedByItself = true;
            // Frames still queued are dropped; endedByItself makes add refuse any more.
            queue.clear();
            break;
        }
    }
    // The writer is always released, even when an earlier step fails; the first failure is told.
    const int stopped = zkavi_StopAVI(filmId);
    const int closedCode = zkavi_CloseAVI(filmId);
    const int released = zkavi_ExitAVI(filmId);
    if (!failure) {
        if (stopped != 0)
            failure = std::make_shared<PBN::Exception>(errorOf("zkavi_StopAVI", stopped));
        else if (closedCode != 0)
            failure = std::make_shared<PBN::Exception>(errorOf("zkavi_CloseAVI", closedCode));
        else if (released != 0)
            failure = std::make_shared<PBN::Exception>(errorOf("zkavi_ExitAVI", released));
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    // This runs outside the lock, after closed is set, so isClosed is already true when a listener
    // hears of the end.
    ended(byItself, failure);
}

} // namespace Tolvane_model
