#include "DecodeThread.h"

#include "AudioBuffer.h"
#include "FrameQueue.h"
#include "KioskLog.h"
#include "Pipeline.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>

namespace media::engine {

namespace {

std::atomic<int> exitStatus{0};
std::atomic<int> leftRunning{0};

// Run as the application object ends and at exit(): a thread left behind is inside a
// library that static destructors and unloading are about to take down under it, and
// nothing it holds is worth keeping.
void endIfStuck() {
    if (leftRunning.load() == 0)
        return;
    std::fflush(nullptr);
    std::_Exit(exitStatus.load());
}

void watchTheEnd() {
    static std::once_flag once;
    std::call_once(once, [] {
        qAddPostRoutine(endIfStuck);
        std::atexit(endIfStuck);
    });
}

// The test seam's hold. Left to the end of the process, as the threads it holds may be.
struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool on = false;
    int held = 0;
};
Hold& hold() {
    static auto* instance = new Hold;
    return *instance;
}

void waitWhileHeld() {
    Hold& h = hold();
    std::unique_lock lock(h.mutex);
    if (!h.on)
        return;
    ++h.held;
    h.changed.wait(lock, [&] { return !h.on; });
    --h.held;
}

} // namespace

struct DecodeThread::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool leftBehind = false;
};

DecodeThread::DecodeThread(std::shared_ptr<void> keep, Pipeline& pipeline, FrameQueue& queue,
                           AudioBuffer* audio)
    : pipeline(pipeline)
    , queue(queue)
    , audio(audio)
    , state(std::make_shared<State>())
    , thread([keep = std::move(keep), state = state, &pipeline, &queue]() mutable {
        pthread_setname_np(pthread_self(), "clip-decode");
        waitWhileHeld();
        pipeline.run(queue);
        // Left behind, this is the last hold on the pipeline, queue and buffer.
        keep.reset();
        const std::lock_guard lock(state->mutex);
        state->done = true;
        if (state->leftBehind)
            --leftRunning;
        state->ended.notify_all();
    }) {}

DecodeThread::~DecodeThread() {
    stop();
}

bool DecodeThread::stop() {
    if (!thread.joinable())
        return true;
    // Whatever happens below, the thread calls nothing of the GUI's from now on.
    queue.setWakeup({});
    pipeline.requestStop();
    queue.stop();
    if (audio)
        audio->stop();
    std::unique_lock lock(state->mutex);
    if (state->ended.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                              [this] { return state->done; })) {
        lock.unlock();
        thread.join(); // it has only to return
        return true;
    }
    state->leftBehind = true;
    ++leftRunning;
    lock.unlock();
    thread.detach();
    watchTheEnd();
    platform::kioskLog(QStringLiteral("a clip's decoding did not stop within %1 ms and is left "
                                      "to the end of the program")
                           .arg(kStopWaitMs));
    return false;
}

void setStuckDecodeExitStatus(int status) {
    exitStatus.store(status);
}

int decodeThreadsLeftRunning() {
    return leftRunning.load();
}

void holdDecodeThreadsForTests(bool on) {
    Hold& h = hold();
    {
        const std::lock_guard lock(h.mutex);
        h.on = on;
    }
    h.changed.notify_all();
}

int decodeThreadsHeldForTests() {
    Hold& h = hold();
    const std::lock_guard lock(h.mutex);
    return h.held;
}

} // namespace media::engine
