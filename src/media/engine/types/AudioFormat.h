#pragma once
// AudioFormat: the form of the sound the decoder writes into the AudioBuffer and the sink
// plays from it: interleaved samples of one type, `channels` to a frame, `rate` frames a
// second. Our own type, so that sound describes what it plays without the decoder's
// libraries.
//
// Threads: a value, copied where it is needed.

namespace media::engine {

// Packed (interleaved) sample types only.
enum class SampleFormat { None, U8, S16, S32, Float };

constexpr int bytesPerSample(SampleFormat format) {
    switch (format) {
    case SampleFormat::U8:
        return 1;
    case SampleFormat::S16:
        return 2;
    case SampleFormat::S32:
    case SampleFormat::Float:
        return 4;
    case SampleFormat::None:
        break;
    }
    return 0;
}

struct AudioFormat {
    int rate = 0;
    int channels = 0;
    SampleFormat sampleFormat = SampleFormat::None;
    int bytesPerFrame() const { return channels * bytesPerSample(sampleFormat); }
};

} // namespace media::engine
