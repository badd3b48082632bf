#pragma once

#include "pemblon/strings/ostring.h"
#include "tolvane_model/Export.h"
#include "tolvane_model/FilmWriter.h"
#include "tolvane_model/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/event.h>

namespace PBN {
class Exception;
}

namespace Tolvane_model {

class CameraListener;

// The one camera of the viewer: opens the first free camera, applies its factory or user
// settings from Config, captures continuously into one image memory of the full sensor size,
// hands out the latest image, changes parameters, records AVI films (a capture thread and a writer
// thread each) and optimises the pixel clock on a worker thread.
//
// Every failing camera call throws text 63 of the "Tolvane" string table with "%s" replaced by
// the function's name and the code appended, as a SEVERE PBN::Exception. Nothing is rolled back.
// A line follows that says what the code means to the user where the camera knows it: a camera
// that was unplugged (also for every call made after it was closed for that reason), no camera
// free, a film folder that cannot be written or whose disk is full.
//
// Used from the GUI thread. The capture thread takes the images and queues them to the film's
// writer thread while the GUI thread goes on; it ends before any call here changes the camera or
// starts another film. The writer tells the end of a film (its length or size reached, a failure)
// to the GUI thread once the film is closed, which calls the listeners there. The optimising Thread never
// touches this object. Destroying the camera never throws: a running film is finished, the camera closed.
class TVM_API Camera : public wxEvtHandler {
public:
    static Camera* getInstance();
    // Closes the camera (finishing a running film first), swallowing camera errors, waits (10 s at
    // most) for clock searches still running, and clears the instance pointer so that the next
    // getInstance builds a new camera.
    ~Camera() override;

    void init();
    void setDefaults();
    void exit();

    // Colour: the library's buffer (maxWidth x maxHeight x 3, R, G, B), not to be freed; while a
    // film is recorded, a copy of it the camera keeps until the next call. Monochrome: a new grey
    // RGB buffer of the same size, allocated with malloc; the caller frees it with free() (or hands
    // it to wxImage, which does). Null when no camera is open or no image is available.
    unsigned char* getActiveImage();
    // Hands the camera's latest image, as the camera wrote it, to `read` and returns true: rows of
    // maxWidth pixels, R, G, B for a colour camera, one grey byte for a monochrome one. It stays
    // as it is while `read` runs (a film's capture waits meanwhile), so `read` takes what it needs
    // of it and nothing more. The same whether a film runs, is paused or not: a film never holds
    // what the camera shows. False, without a call, when no camera is open or no image is
    // available. What shows part of the image needs no copy of the whole (a large sensor's RGB
    // copy is several times its own size).
    bool readLatestImage(const std::function<void(const unsigned char* image)>& read);
    uint32_t getCamHandle() const;
    PBN::Strings::ostring getName() const;
    PBN::Strings::ostring getSensor() const;
    int getMaxWidth() const;
    int getMaxHeight() const;
    bool isColor() const;
    // Copies the top-left width x height pixels of the latest image into `out` (width, height
    // within the sensor), rows of width pixels one after the other, in the camera's own pixels: R,
    // G, B for a colour camera, one grey byte for a monochrome one. A grab's one copy of the image;
    // false, copying nothing, when no camera is open, no image is available or the size is not
    // within the sensor.
    bool copyLatestImage(unsigned char* out, const int& width, const int& height);

    // Parameters.
    double getGain() const;
    double getRedGain() const;
    double getGreenGain() const;
    double getBlueGain() const;
    void setGain(const int& master, const int& red, const int& green, const int& blue);
    void setAutoGain(const bool& on);
    bool isGainAuto() const;
    int getBrightness() const;
    void setBrightness(const int& brightness);
    int getWidth() const;
    int getHeight() const;
    int getPosX() const;
    int getPosY() const;
    void setDefaultAOI();
    // Centres an area of width x height rounded down to the camera's steps (a step below 1 counts
    // as 1), keeping the exposure time and frame rate. The image memory keeps the full size.
    void setAOI(const int& width, const int& height);
    void doWhiteBalance();
    void stopWhiteBalance();
    double getFrameRate() const;
    void setFrameRate(const double& rate);
    double getExposure() const;
    void setExposure(const double& time);
    void setDefaultGain();
    void setDefaultBrightness();
    void setDefaultExposure();
    void setDefaultFrameRate();
    void saveUserSettings();
    void resetUserSettings();

    // What the live view and the films show around an area of interest smaller than the sensor:
    // R, G, B.
    static constexpr unsigned char outsideArea[3] = {255, 255, 0};

    // Recording. While a recording runs (or is paused) by the same listener, startRecording
    // resumes it with new limits; a negative length, frame rate or maximum size means no length
    // limit, the camera's rate, no size limit. maxSize is in megabytes. The film writer takes the
    // path as the suite's narrow text (Windows-1252): a wide path holding a character that text
    // has not is refused, naming the character. Each frame holds what the live view shows: the
    // area of interest of the moment, outsideArea around it. The capture gives each frame the
    // camera's next image, waiting for it: a frame repeats the one before only when the camera
    // gave no new image within half a period of the frame's time, and an image is left out only
    // when the camera is faster than the film, or when the capture or the writer fell behind:
    // what a capture held up missed is left out, never made up, and a frame that finds the
    // writer's queue full is lost. The length counts the frames handed to the writer.
    void startRecording(CameraListener* listener, const PBN::Strings::ostring& path, const double& length,
                        const double& frameRate, const double& maxSize, const long& replayRate);
    // Returns at once, never waiting for a write: no frame is taken until the recording is resumed
    // (those taken before are still written).
    void pauseRecording();
    // Ends the recording and returns at once: the frames taken are written and the film closed
    // whole behind it (a failure to close it is shown then); safe at any moment, recording or
    // not. The listeners are not told. Destroying the camera waits until every film is closed.
    void stopRecording();

    // Deletes the camera, finishing a running film.
    static void destroyInstance();

    // Removes every entry of the listener, and detaches it from every clock optimisation still
    // running, so that it is not called after its owner is gone.
    void removeListener(const CameraListener* listener);
    // Starts the clock search on a worker thread and returns at once; optimizeEnd follows there.
    void optimizeClock(CameraListener* listener);

private:
    friend class Thread;

    Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    [[noreturn]] void cameraError(const char* function, const int& code) const;
    // The camera error of a call, with what the film's folder tells after a film call's file
    // error (filmFault).
    static PBN::Exception filmError(const char* function, int code, const std::string& path,
                                    uint64_t frameBytes);
    void check(const char* function, const int& code) const;
    void readAOI(int& x, int& y, int& width, int& height) const;
    // The reason a film at `path` could not be written, as its folder tells it.
    static PBN::Strings::ostring filmFault(const std::string& path, uint64_t frameBytes);
    void endRecording();
    // Ends the recording after a failure: the film is closed, its errors swallowed, and the
    // listeners told.
    void abandonRecording();
    void notifyRecordEnd();
    // What the camera gave for a frame: an image newer than the film's last, none, or an error
    // (a camera gone).
    enum class Awaited { NewImage, NoNewImage, NoCamera };
    // The capture thread: one frame per period of the record frame rate, under recordMutex, which
    // it lets go while it waits for the camera; each frame goes to the writer's queue.
    void recordLoop();
    // True once a control came (or is waiting) since the frame due at `due` was begun.
    bool interrupted(const std::chrono::steady_clock::time_point& due) const;
    // Waits, without recordMutex, for an image newer than the film's last until `until`, in
    // short steps so that a control is never kept waiting, and copies it (copyImage); one that
    // comes before `from` is taken as it comes while the film is at least as fast as the camera,
    // else left for the latest at `from`. False when a control came meanwhile.
    bool awaitImage(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point from,
                    std::chrono::steady_clock::time_point until, Awaited& awaited);
    // Hands one frame to the writer and counts it down. False once the length is reached.
    bool queueFrame(Awaited awaited);
    // Makes the film's frame of the image in the camera's memory in one pass, into a pooled copy
    // nothing else holds, which becomes filmFrame: B, G, R rows of maxWidth pixels, the film's
    // area of the image, outsideArea where the camera's area of interest does not reach. Under
    // imageMutex. False when the camera cannot tell its area (it is gone).
    bool copyImage(int64_t number, const char* memory);
    // copyImage of the camera's latest image; false without one.
    bool takeLatestImage();
    // Runs `change` under recordMutex, between two frames: the capture thread lets it in.
    void controlRecorder(const std::function<void()>& change);
    // Ends the capture thread; the film stays open.
    void joinRecorder();
    // Hands the running film to its writer to finish, and forgets the writers that are done.
    void retireWriter();
    void forgetClosedWriters();
    // On the GUI thread: the end a film's writer met. A film that ended by itself is finished and
    // its listeners told, unless it was stopped meanwhile; a failure to close a stopped one is shown.
    void recorderEnded(unsigned film, bool byItself, std::shared_ptr<PBN::Exception> failure);
    // Everything the destructor does but free the object.
    void close();
    long framesFor(const double& seconds, const double& rate) const;

    uint32_t handle;
    bool lost; // closed because it was unplugged: no camera opened since
    bool color;
    int memoryId;
    char* memory;
    unsigned char sensorInfo[80];

    int filmId;
    std::string filmPath; // as the film writer took it (Windows-1252)
    bool recording;
    double recordLength;
    double remainingLength;
    double recordFrameRate;
    long maxSize;
    long framesDue; // frames still to record, -1 without a length limit
    int filmWidth, filmHeight;

    // The capture thread reads the recording fields above under recordMutex, which it holds
    // through each frame; the GUI thread changes them under it.
    std::thread recorder;
    std::mutex recordMutex;
    std::condition_variable recordWake;
    std::atomic<int> controlsWaiting; // the capture thread gives way to them between frames
    bool recorderPaused;
    bool recorderQuit;
    unsigned filmSerial;                             // tells the end of one film from a later one's
    std::chrono::steady_clock::time_point nextFrame; // the time of the next frame
    // The running film's writer (set while the capture thread is not running), and the writers of
    // films stopped that are still writing their last frames.
    std::unique_ptr<FilmWriter> writer;
    std::vector<std::unique_ptr<FilmWriter>> finishing;
    // Held while the library's image memory is read: a read of the latest image may write a new
    // one into it.
    std::mutex imageMutex;
    // The capture thread's own: the frames it made, reused once neither the writer's queue nor
    // filmFrame holds them; the newest (repeated when no new image comes), and the camera's number
    // of its image (-1 without one).
    std::vector<FilmWriter::Frame> framePool;
    FilmWriter::Frame filmFrame;
    int64_t filmImageNumber;
    std::vector<unsigned char> shownImage; // the GUI thread's copy of the image while a film runs

    std::vector<CameraListener*> listeners;

    std::mutex optimizationsMutex;
    std::vector<std::weak_ptr<Thread::Target>> optimizations;

    static Camera* _instance;
};

} // namespace Tolvane_model
