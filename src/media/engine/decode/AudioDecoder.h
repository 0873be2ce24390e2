#pragma once
// AudioDecoder: the clip's sound stream decoded and resampled (swresample) to the output
// device's format, written into the AudioBuffer at the clip time its timestamps give.
//
// Threads: the decode thread alone (made on the GUI thread during an open).

#include "AudioBuffer.h"
#include "AudioFormat.h"
#include "FfmpegHandles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media::engine {

// The output frame at which sound stamped `pts` (in `timeBase`; AV_NOPTS_VALUE if unknown)
// belongs, at `rate` frames a second from clip time 0 at `originSeconds`. `next` is where
// the sound before it ends (none before the first): sound goes on there unless its own
// time is a real jump away, so rounding and resampler delay never open gaps or overlaps.
// A missing timestamp goes on too (at 0 for the first sound), and so does one that counts
// no frame: not finite, or beyond what a double counts exactly.
std::int64_t soundFrameAt(std::optional<std::int64_t> next, std::int64_t pts, AVRational timeBase,
                          double originSeconds, int rate);

class AudioDecoder {
public:
    // Null when the stream cannot be decoded or resampled: the clip then plays silent.
    // `name` (the clip's path) names it in the kiosk's log, which is told once of sound
    // decoded in a form no output can take (DeclaredFormat.h), skipped.
    static std::unique_ptr<AudioDecoder> create(const AVStream* stream, AudioFormat output,
                                                AudioBuffer& buffer, const std::string& name);

    // Clip time 0 in this stream's seconds (the first picture's timestamp).
    void setOriginSeconds(double seconds) { originSeconds = seconds; }
    // Decodes `packet` (nullptr: the end; drains) into the buffer. False once the buffer
    // has been stopped.
    bool decode(const AVPacket* packet);

private:
    AudioDecoder(const AVStream* stream, AudioFormat output, AudioBuffer& buffer,
                 const std::string& name);
    bool place(const AVFrame* frame);
    bool convert(const std::uint8_t** input, int frames);

    // The form of the sound the resampler was made for.
    struct Input {
        int rate = 0;
        int channels = 0;
        int format = -1;
        bool operator==(const Input&) const = default;
    };

    AudioFormat output;
    AudioBuffer& buffer;
    std::string name;
    AVRational timeBase;
    CodecContextPtr context;
    ResampleContextPtr resampler;
    Input resampled;
    bool refusalLogged = false;
    FramePtr frame;
    std::vector<std::uint8_t> converted;
    double originSeconds = 0.0;
    std::optional<std::int64_t> next; // clip frame the next resampled frame belongs at
};

} // namespace media::engine
