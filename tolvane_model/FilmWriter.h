#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace PBN {
class Exception;
}

namespace Tolvane_model {

// Writes one film's frames on a thread of its own, from a small queue that the capture fills: a
// full queue loses the frame rather than hold the capture, and nothing that pauses or stops a
// film waits for a write (a slow or network disk). Once told that no frame follows, or when the
// film ends by itself (its size limit, a failure), the thread closes the film (zkavi_StopAVI,
// zkavi_CloseAVI, zkavi_ExitAVI) and then tells its end there.
class FilmWriter {
public:
    // B, G, R rows as the writer takes them; the queue keeps the frame alive, the capture reuses it
    // once nothing else holds it.
    using Frame = std::shared_ptr<std::vector<unsigned char>>;
    // The camera error of a failing film call.
    using ErrorOf = std::function<PBN::Exception(const char* function, int code)>;
    // Told on the writer's thread once the film is closed: byItself when its size limit or a
    // failure ended it (not finish), and the first failure (of a frame, or else of closing it).
    using Ended = std::function<void(bool byItself, std::shared_ptr<PBN::Exception> failure)>;

    // filmId: a film started (zkavi_StartAVI); maxSize in units of 1024 of the writer's reported
    // size, negative for none; capacity: the frames the queue holds.
    FilmWriter(int filmId, size_t capacity, long maxSize, ErrorOf errorOf, Ended ended);
    // Finishes the film (as finish) and waits until it is closed.
    ~FilmWriter();
    FilmWriter(const FilmWriter&) = delete;
    FilmWriter& operator=(const FilmWriter&) = delete;

    // Queues a frame; false when the queue is full (the frame is lost) or the film takes none any
    // more.
    bool add(Frame frame);
    void setMaxSize(long maxSize);
    // No frame follows: the queued ones are written, then the film is closed. Returns at once.
    void finish();
    // The film ended by itself: it takes no frame any more.
    bool hasEnded() const;
    // The film is closed and its end told.
    bool isClosed() const;

    // A queue for frames of `frameBytes`: a few frames, fewer of a large sensor's.
    static size_t capacityFor(size_t frameBytes);

private:
    void run();
    // Writes one frame; false when the film reached its size limit first. Throws a failure.
    bool write(const std::vector<unsigned char>& frame, long limit);

    const int filmId;
    const size_t capacity;
    ErrorOf errorOf;
    Ended ended;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Frame> queue;
    long maxSize;
    bool finishing = false;
    bool endedByItself = false;
    bool closed = false;
    std::thread thread;
};

} // namespace Tolvane_model
