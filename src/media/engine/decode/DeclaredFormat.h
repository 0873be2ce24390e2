#pragma once
// DeclaredFormat: what a clip says about its streams, checked before anything is sized
// from it. FFmpeg builds its resampler, decoders and buffers from the header's word: a
// damaged 50 KB file that claims a billion samples a second or a gigapixel picture would
// have it fill gigabytes and spin for minutes. Each limit is far beyond what an honest
// clip needs, and together they keep one open clip within a few hundred MiB.
//
// A sound stream that fails its check is left out (the clip plays silent, and the kiosk's
// log says why); a video stream that fails its check fails the open with the reason.
// The reasons are plain words, for the log and the error box.
//
// Threads: pure functions, any thread.

#include "FfmpegHandles.h"

#include <optional>
#include <string>

namespace media::engine {

// Sound the output can resample: 1 Hz to 768 kHz (the highest rate a sound card takes),
// 1 to 8 channels (7.1, the widest layout the resampler downmixes by name).
inline constexpr int kMinSoundRate = 1;
inline constexpr int kMaxSoundRate = 768'000;
inline constexpr int kMaxSoundChannels = 8;

// Pictures up to 8192 on a side, and at most 4096x4096 pixels in all (4K and DCI 4K fit):
// a decoder holds a few pictures at their natural size in its widest format, at most
// about 64 MiB each at this size.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr long long kMaxPicturePixels = 4096LL * 4096;

// Frame rates a clip can have: one picture in ten seconds to a thousand a second.
inline constexpr double kMinFramesPerSecond = 0.1;
inline constexpr double kMaxFramesPerSecond = 1000.0;

// Why sound of `rate` samples a second in `channels` channels cannot be played; nothing
// when it can.
std::optional<std::string> soundRefusal(int rate, int channels);
// The same for a stream's parameters as its header gives them.
std::optional<std::string> soundRefusal(const AVCodecParameters& parameters);

// Why a picture of `width` x `height` is not decoded; nothing when it is.
std::optional<std::string> pictureRefusal(int width, int height);

// Why the frame rate a video stream declares cannot be a clip's: a rate is declared (as
// its average or its base rate) and none declared is one a clip can have. Nothing for a
// stream that declares none: its timestamps and the usual default serve.
std::optional<std::string> frameRateRefusal(const AVStream& stream);

} // namespace media::engine
