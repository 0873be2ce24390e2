#pragma once
// AudioBuffer: the clip's sound, already in the output device's format, placed by sample
// frame: frame k is what the device plays at clip time k / rate. The device reads from a
// position that only moves forward; where no sound was written (a gap, a late decoder,
// sound shorter than the video) it reads silence, so the device never starves. Sound that
// arrives for a time already played is dropped, which keeps sound and clock in step.
//
// The decode thread never waits here: it is the only thread that feeds the pictures too,
// and the picture queue already paces it. What bounds the memory is a cap on the sound
// held: sound beyond it (a file whose sound runs far ahead of its pictures, or whose
// timestamps jump forward) is dropped instead of waited for.
//
// While no device is listening (the clip is not to be heard, or its device failed) the
// buffer discards: writes are dropped and nothing is held, until a device resumes it at
// the clip time it starts playing from.
//
// Threads: write() on the decode thread; read(), resumeAt(), discard() on the audio
// thread (the sink pulls there); stop() on any thread. One mutex guards every field and
// nobody waits on it for longer than a copy.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace media::engine {

class AudioBuffer {
public:
    // `bytesPerFrame`: one sample of every channel; `rate`: frames per second, which sets
    // the cap on the sound held; `silence`: the byte value of silence (0x80 for unsigned
    // 8-bit, else 0).
    AudioBuffer(int bytesPerFrame, int rate, std::uint8_t silence);

    // Decode thread: `frames` frames for clip frames [first, first + frames). Returns at
    // once; false once stopped.
    bool write(std::int64_t first, const std::uint8_t* data, std::int64_t frames);
    // Device side: fills `frames` frames at the read position, then moves past them.
    void read(std::uint8_t* out, std::int64_t frames);
    std::int64_t readPosition() const;
    // Frames of sound held (not counting gaps).
    std::int64_t heldFrames() const;

    int bytesPerFrame() const { return frameBytes; }

    void stop();
    // Nobody listens: drop what is held and every write from now on.
    void discard();
    // A device listens again from clip frame `frame` (never backwards): writes are kept.
    void resumeAt(std::int64_t frame);

private:
    struct Chunk {
        std::int64_t first;
        std::vector<std::uint8_t> bytes;
        std::int64_t end(int frameBytes) const {
            return first + static_cast<std::int64_t>(bytes.size()) / frameBytes;
        }
    };
    void dropPlayed();

    const int frameBytes;
    const std::uint8_t silenceByte;
    const std::int64_t maxHeld;
    mutable std::mutex mutex;
    std::deque<Chunk> chunks;
    std::int64_t position = 0; // next frame the device reads
    std::int64_t written = 0;  // end of the last chunk written
    std::int64_t held = 0;     // frames in `chunks`
    bool stopped = false;
    bool discarding = false;
};

} // namespace media::engine
