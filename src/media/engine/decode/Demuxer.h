#pragma once
// Demuxer: a clip file opened with libavformat, its video stream, its first sound stream
// if it has one, and the packets read from those two.
//
// Threads: made on the GUI thread inside an open, which also reads the first packets;
// then handed whole to the decode thread, which alone reads from it (and lets the file go
// once read to the end) until it is destroyed (after that thread has been joined). What
// the GUI thread needs to know about the clip is copied out during the open. The interrupt
// state is atomic: requestStop() may be called from any thread, and FFmpeg polls it
// through AVIOInterruptCB, so a read blocked in I/O returns within one poll. The open's
// deadline is polled the same way.

#include "FfmpegHandles.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace media::engine {

class Demuxer {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Opens `path` with its format found from the file's content alone (never from its
    // name). All reading gives up at `deadline` until clearDeadline(). Throws Exception
    // "Cannot open PATH: REASON".
    Demuxer(const std::string& path, Deadline deadline);
    // Reads the clip through `reader` instead of a file (bytes from memory, a test's
    // misbehaving source): it fills up to `size` bytes and returns how many, or a negative
    // AVERROR code (AVERROR_EOF at the end). `name` stands for the path in messages.
    using Reader = std::function<int(std::uint8_t* buffer, int size)>;
    Demuxer(Reader reader, const std::string& name, Deadline deadline);
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    AVStream* videoStream() const { return format->streams[videoIndex]; }
    AVStream* audioStream() const { return audioIndex < 0 ? nullptr : format->streams[audioIndex]; }
    // The container's idea of the clip's length, when it has one.
    std::optional<double> durationSeconds() const;

    // The video stream's length in its own timestamps where the container states one that
    // counts every frame, empty ones included (AVI's stream header length).
    std::optional<std::int64_t> statedVideoLength() const;

    enum class Read { Video, Audio, End };
    // The next packet of the video or sound stream. End at the end of the file, after
    // repeated read errors (a source that keeps answering "try again" among them), at the
    // deadline or once stopped; and after release().
    Read read(AVPacket* packet);
    // Lets the file go (streams and all): for the decode thread once it has read the end.
    void release();

    void setDeadline(Deadline deadline);
    void clearDeadline();
    bool pastDeadline() const;
    void requestStop();

private:
    struct Interrupt {
        std::atomic<bool> stop{false};
        std::atomic<std::int64_t> deadlineNs{0}; // steady clock; 0: none
    };
    static int interrupted(void* opaque);
    static int readThunk(void* opaque, std::uint8_t* buffer, int size);
    static void checkFile(const std::string& path);
    void openFormat(const std::string& path);

    Reader reader;       // FFmpeg holds its address too
    Interrupt interrupt; // FFmpeg holds its address: a Demuxer never moves
    IoContextPtr io;     // declared before `format`, which must close first
    FormatContextPtr format;
    int videoIndex = -1;
    int audioIndex = -1;
};

} // namespace media::engine
