// libFuzzer target: bytes through the engine as the player uses it. The bytes become a
// file (in memory, reached by a path like any clip); Pipeline opens it, finding the format
// from the content alone, and decodes the first picture; then its decode loop runs on a
// thread of its own, as DecodeThread runs it, while this thread takes the pictures off the
// FrameQueue as the presenter does, until the end and its frame count. Sound is decoded and
// resampled as for a device, then dropped.
//
// Besides crashes, leaks and hangs it traps when the frame numbering breaks its promise:
// indices start at 0 and only grow, and the clip's frame count covers the last index.
// fuzz/run also has libFuzzer stop at any input that makes the process hold or ask for more
// memory than one clip may (-rss_limit_mb, -malloc_limit_mb): a header declaring an absurd
// format must be refused before anything is sized from it.

#include "AudioBuffer.h"
#include "AudioFormat.h"
#include "FrameQueue.h"
#include "PictureBounds.h"
#include "Pipeline.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace media::engine;

// The side pane's size: pictures are scaled down into it, as they are on screen.
constexpr int kBoundsWidth = 239;
constexpr int kBoundsHeight = 180;
// An open gives up after this, as the player's does after its own (longer) deadline.
constexpr std::chrono::milliseconds kOpenTimeout{2000};

// One file in memory, rewritten for every input; its /proc path names it like a clip's.
class MemoryFile {
public:
    MemoryFile()
        : fd(memfd_create("fuzz-clip", MFD_CLOEXEC))
        , name("/proc/self/fd/" + std::to_string(fd)) {
        if (fd < 0)
            std::abort();
    }
    const std::string& path() const { return name; }
    void write(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd, 0) != 0)
            std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                std::abort();
            done += static_cast<std::size_t>(n);
        }
    }

private:
    int fd;
    std::string name;
};

// Wakes this thread when the decode thread delivers to a queue it found empty.
class Doorbell {
public:
    void ring() {
        const std::lock_guard lock(mutex);
        rung = true;
        bell.notify_one();
    }
    void wait() {
        std::unique_lock lock(mutex);
        // The deadline only guards against a lost ring; the bell is what wakes us.
        bell.wait_for(lock, std::chrono::milliseconds(50), [&] { return rung; });
        rung = false;
    }

private:
    std::mutex mutex;
    std::condition_variable bell;
    bool rung = false;
};

void check(bool promise) {
    if (!promise)
        __builtin_trap();
}

void play(const std::string& path) {
    PictureBounds bounds;
    bounds.set({kBoundsWidth, kBoundsHeight});
    const AudioFormat format{44100, 2, SampleFormat::S16};
    // No device reads it: writes never wait, and what is held stays under the buffer's cap.
    AudioBuffer sound(format.bytesPerFrame(), format.rate, 0);

    Pipeline pipeline(path, kOpenTimeout, bounds, &sound, format);
    check(!pipeline.takeFirstPicture().isNull());

    FrameQueue queue(4);
    Doorbell doorbell;
    queue.setWakeup([&] { doorbell.ring(); });
    std::thread decode([&] { pipeline.run(queue); });

    std::int64_t last = 0; // the first picture's index
    std::optional<std::int64_t> count;
    while (true) {
        while (auto frame = queue.pop()) {
            check(frame->index > last);
            last = frame->index;
            queue.giveBack(std::move(frame->image));
        }
        count = queue.ended();
        if (count && !queue.frontIndex())
            break;
        if (!count)
            doorbell.wait();
    }
    decode.join();
    check(*count >= last + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    file.write(data, size);
    try {
        play(file.path());
    } catch (const std::exception&) {
        // A file the engine refuses is an answer, not a fault.
    }
    return 0;
}
