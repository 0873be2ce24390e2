#pragma once
// FrameTimeline: which frame index a picture (or an empty "repeat the previous picture"
// packet) stands for, from the stream's timestamps. Index 0 is the first decoded picture;
// one index is one frame interval (1 / frame rate). A clip's frame count is the last index
// delivered plus one, so a clip of N frames comes to rest at exactly N however its frames
// were stored: empty AVI chunks count, as they do for any player, and the placeholder
// packets of packed B-frames count through the pictures the decoder makes of them.
//
// Indices only grow. A picture whose timestamp is missing, repeated or goes backwards
// takes the next index; a timestamp that leaps far ahead (damage, not a gap of skipped
// frames) is distrusted the same way, and so is one too far from the first to count from.
//
// Threads: owned by the decode pipeline; used by one thread at a time (the GUI thread
// during an open, the decode thread afterwards).

#include <cstdint>
#include <optional>

extern "C" {
#include <libavutil/rational.h>
}

namespace media::engine {

class FrameTimeline {
public:
    // `timeBase`: the stream's timestamp unit; `frameRate`: frames per second.
    FrameTimeline(AVRational timeBase, AVRational frameRate);

    // The index of a decoded picture with timestamp `pts` (AV_NOPTS_VALUE if unknown).
    std::int64_t picture(std::int64_t pts);
    // The index an empty packet with timestamp `ts` stands for, or nothing when it adds no
    // frame (before the first picture, or not past the last index).
    std::optional<std::int64_t> repeat(std::int64_t ts);

    // At the end of the stream: a container that states its stream's length `duration` (in
    // timestamps from the stream's start) may count frames past the last packet, as AVI's
    // empty chunks at the very end leave no packet behind. The count grows to match, by no
    // more than a damaged header could be trusted with.
    void endAt(std::int64_t duration);

    // Frames delivered so far: last index + 1 (0 before the first picture).
    std::int64_t count() const { return last + 1; }
    AVRational frameRate() const { return rate; }

private:
    std::optional<std::int64_t> indexOf(std::int64_t ts) const;
    // Past the last index by no more than maxLeap. Indices grow by at most that much a
    // step, so `last + 1` always fits.
    bool closeAhead(std::int64_t index) const;

    AVRational timeBase;
    AVRational rate;
    std::int64_t maxLeap;
    std::optional<std::int64_t> origin; // timestamp of index 0
    std::int64_t last = -1;
};

// The frame rate used to number a stream's frames: the container's average rate when it
// is sane, else its base rate, else the inverse of the time base, else 25.
AVRational frameRateOf(AVRational averageRate, AVRational realRate, AVRational timeBase);

} // namespace media::engine
