#pragma once
// The clip writer: writes a clip file frame by frame from a drawing callback, with FFmpeg's
// encoders and muxers. It makes the demo collection and every clip the tests play.
//
// The promise that matters: a clip written with `frames` = N has exactly N video frames,
// in the container's header and when decoded, whatever the codec and whether or not it
// has sound. Video timestamps run 0..N-1 in units of one frame, and the sound starts at
// zero too, so the muxer never has a reason to pad the start with an empty frame.
//
// The file appears under its name only once it is complete: it is written beside it under
// a temporary name and renamed at the end, so an interrupted run never leaves a clip that
// looks finished.

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

namespace clipwriter {

enum class VideoCodec { Mpeg4, Mjpeg, Cinepak, MsVideo1, RawBgr24 };

struct ClipSettings {
    int width = 640;
    int height = 480;
    int fpsNum = 15; // frame rate as a fraction fpsNum / fpsDen
    int fpsDen = 1;
    int frames = 1;
    VideoCodec codec = VideoCodec::Mpeg4;
    bool audio = true; // 16-bit PCM, 22050 Hz mono, lasting exactly as long as the video
    // Draws frame `index` (0-based) onto `frame`, which has the clip's size and is already
    // cleared to black. Unset: drawTestPattern, which changes with every frame.
    std::function<void(QImage& frame, int index)> draw{};
    // Fills `samples` (mono, 22050 Hz) starting at absolute sample `first`. Unset: a soft tone.
    std::function<void(std::int16_t* samples, int count, long long first)> sound{};
    // Called after each frame is written, for progress output.
    std::function<void(int written)> progress{};
};

inline constexpr int kAudioSampleRate = 22050;

// Writes the clip to `path` as AVI. Throws std::runtime_error with a readable message
// ("Cannot write /x/y.avi: ..."); after a failure `path` is as it was before.
void writeClip(const std::string& path, const ClipSettings& settings);

// Width and height must both be multiples of this for `codec` (its block or chroma size).
int sizeMultiple(VideoCodec codec);

// A readable name for the codec, for messages and test names ("MPEG-4", "Cinepak").
const char* codecName(VideoCodec codec);

// The number of audio samples that lasts as long as `frames` frames at fpsNum / fpsDen,
// rounded to the nearest sample: how much sound a clip with audio carries.
long long audioSamplesFor(int frames, int fpsNum, int fpsDen);

// The default picture: `index` (0..65535) as two rows of eight black and white cells, each
// row followed by its inverse, covering the whole frame. The cells are large enough to
// survive every codec above, so a decoded frame tells which frame it was.
void drawTestPattern(QImage& frame, int index);

// Reads back the index drawn by drawTestPattern from a decoded frame of any size, or -1
// when the picture does not carry the pattern.
int readTestPattern(const QImage& frame);

} // namespace clipwriter
