#include "AudioBuffer.h"

#include "CheckedMath.h"

#include <algorithm>
#include <cstring>

namespace media::engine {

namespace {
// Sound held ahead of the device, at most. A well interleaved clip holds a fraction of a
// second (the picture queue paces the decoder); this only stops a damaged file from
// growing memory without end.
constexpr std::int64_t kMaxHeldSeconds = 10;
} // namespace

AudioBuffer::AudioBuffer(int bytesPerFrame, int rate, std::uint8_t silence)
    : frameBytes(bytesPerFrame)
    , silenceByte(silence)
    , maxHeld(kMaxHeldSeconds * rate) {}

bool AudioBuffer::write(std::int64_t first, const std::uint8_t* data, std::int64_t frames) {
    std::lock_guard lock(mutex);
    if (stopped)
        return false;
    if (discarding)
        return true;
    // Sound that would end past the last frame a clip can count was placed there by a
    // damaged timestamp: it has no time to be played at.
    const std::optional<std::int64_t> dataEnd = checkedAdd(first, frames);
    if (!dataEnd)
        return true;
    // Keep only what is still to be played and not already written, and no more than fits.
    const std::int64_t start = std::max({first, position, written});
    const std::int64_t end = std::min(*dataEnd, saturatingAdd(start, maxHeld - held));
    if (start >= end)
        return true;
    const auto* from = data + (start - first) * frameBytes;
    chunks.push_back(
        Chunk{start, std::vector<std::uint8_t>(from, from + (end - start) * frameBytes)});
    written = end;
    held += end - start;
    return true;
}

void AudioBuffer::dropPlayed() {
    while (!chunks.empty() && chunks.front().end(frameBytes) <= position) {
        held -= static_cast<std::int64_t>(chunks.front().bytes.size()) / frameBytes;
        chunks.pop_front();
    }
}

void AudioBuffer::read(std::uint8_t* out, std::int64_t frames) {
    std::lock_guard lock(mutex);
    while (frames > 0) {
        dropPlayed();
        std::int64_t count = frames;
        if (chunks.empty() || chunks.front().first > position) {
            if (!chunks.empty())
                count = std::min(count, chunks.front().first - position);
            std::memset(out, silenceByte, static_cast<std::size_t>(count * frameBytes));
        } else {
            const Chunk& chunk = chunks.front();
            count = std::min(count, chunk.end(frameBytes) - position);
            std::memcpy(out, chunk.bytes.data() + (position - chunk.first) * frameBytes,
                        static_cast<std::size_t>(count * frameBytes));
        }
        out += count * frameBytes;
        frames -= count;
        position += count;
    }
    dropPlayed();
}

std::int64_t AudioBuffer::readPosition() const {
    std::lock_guard lock(mutex);
    return position;
}

std::int64_t AudioBuffer::heldFrames() const {
    std::lock_guard lock(mutex);
    return held;
}

void AudioBuffer::stop() {
    std::lock_guard lock(mutex);
    stopped = true;
}

void AudioBuffer::discard() {
    std::lock_guard lock(mutex);
    discarding = true;
    chunks.clear();
    held = 0;
}

void AudioBuffer::resumeAt(std::int64_t frame) {
    std::lock_guard lock(mutex);
    discarding = false;
    position = std::max(position, frame);
    dropPlayed();
}

} // namespace media::engine
