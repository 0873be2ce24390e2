#pragma once
// DecodeThread: the one thread per open clip that runs its Pipeline, filling the
// FrameQueue (and the AudioBuffer) ahead of the clock.
//
// Threads: made and destroyed on the GUI thread. stop() (also run by the destructor)
// interrupts the pipeline's reads, stops the queue and the sound buffer so that no wait
// inside run() can last, and waits for the thread a short while only: the GUI thread never
// waits on decoding for good. A thread still running then is stuck inside a library (a
// decoder on a pathological picture, a resampler sizing a filter) and is left behind: it
// holds what it uses (`keep`: the pipeline, the queue and the buffer it was given) and
// lets go of it on its own thread when it ends; from stop() on it calls nothing of the
// GUI's (the queue's wake-up is taken away first). The process's end does not wait for it
// either: while one is still running, the end of the application object (or exit()) ends
// the process at once with the stuck-exit status, before destructors and unloaded
// libraries run under it.

#include <memory>
#include <thread>

namespace media::engine {

class AudioBuffer;
class FrameQueue;
class Pipeline;

class DecodeThread {
public:
    // How long stop() waits for the thread before leaving it behind: far longer than any
    // one step of decoding a picture within the limits of DeclaredFormat.h takes.
    static constexpr int kStopWaitMs = 250;

    // `pipeline`, `queue` and `audio` must live as long as `keep` does.
    DecodeThread(std::shared_ptr<void> keep, Pipeline& pipeline, FrameQueue& queue,
                 AudioBuffer* audio);
    ~DecodeThread();
    DecodeThread(const DecodeThread&) = delete;
    DecodeThread& operator=(const DecodeThread&) = delete;

    // True once the thread has ended; false when it was left behind.
    bool stop();

private:
    struct State;

    Pipeline& pipeline;
    FrameQueue& queue;
    AudioBuffer* audio;
    std::shared_ptr<State> state;
    std::thread thread;
};

// The status the process ends with when a decode thread left behind is still running at
// its end (0 unless told).
void setStuckDecodeExitStatus(int status);

// Decode threads left behind that are still running.
int decodeThreadsLeftRunning();

// Test seam: while held, a decode thread that starts blocks before decoding anything and
// heeds no stop, as one stuck inside a library does, until released.
void holdDecodeThreadsForTests(bool hold);
// Decode threads blocked by the hold now.
int decodeThreadsHeldForTests();

} // namespace media::engine
