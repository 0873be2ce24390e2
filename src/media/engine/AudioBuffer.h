#pragma once
// AudioBuffer: the clip's sound, already in the output device's format, placed by sample
// frame: frame k is what the device plays at clip time k / rate. The device reads from a
// position that only moves forward; where no sound was written (a gap, a late decoder,
// sound shorter than the video) it reads silence, so the device never starves and its
// processed time, the master clock, never stalls. Sound that arrives for a time already
// played is dropped, which keeps sound and clock in step.
//
// Threads: write() on the decode thread; read() on the GUI thread (the audio sink pulls
// from it there); stop() on any thread. One mutex guards every field; write() waits on
// `room` while the sound written is far ahead of the device and wakes when the device
// reads, when stopped or when abandoned. read() never waits.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace media::engine {

class AudioBuffer {
public:
    // `bytesPerFrame`: one sample of every channel; `silence`: the byte value of silence
    // (0x80 for unsigned 8-bit, else 0).
    AudioBuffer(int bytesPerFrame, int rate, std::uint8_t silence);

    // Decode thread: `frames` frames for clip frames [first, first + frames). Waits while
    // more than a couple of seconds are already buffered; false once stopped.
    bool write(std::int64_t first, const std::uint8_t* data, std::int64_t frames);
    // Device side: fills `frames` frames at the read position, then moves past them.
    void read(std::uint8_t* out, std::int64_t frames);
    std::int64_t readPosition() const;

    int bytesPerFrame() const { return frameBytes; }
    int rate() const { return frameRate; }

    void stop();
    // The device has stopped taking sound: from now on writes are dropped at once.
    void abandon();

private:
    struct Chunk {
        std::int64_t first;
        std::vector<std::uint8_t> bytes;
        std::int64_t end(int frameBytes) const {
            return first + static_cast<std::int64_t>(bytes.size()) / frameBytes;
        }
    };

    const int frameBytes;
    const int frameRate;
    const std::uint8_t silenceByte;
    const std::int64_t maxAhead;
    mutable std::mutex mutex;
    std::condition_variable room;
    std::deque<Chunk> chunks;
    std::int64_t position = 0; // next frame the device reads
    std::int64_t written = 0;  // end of the last chunk written
    bool stopped = false;
    bool abandoned = false;
};

} // namespace media::engine
