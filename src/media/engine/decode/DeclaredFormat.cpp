/*
 * Checks a clip's declared sound, picture size and frame rate against the limits in
 * DeclaredFormat.h. Each check returns a plain-words reason to refuse, or nothing when the value
 * is acceptable.
 */
#include "DeclaredFormat.h"

#include "Ffmpeg.h"

#include <cmath>
#include <cstdio>

namespace media::engine {

namespace {

// A rate counts as declared only when both its numerator and denominator are positive, so 0/0 and
// 0/1 mean none.
bool declared(AVRational rate) {
    return rate.num > 0 && rate.den > 0;
}

bool possible(AVRational rate) {
    const double fps = av_q2d(rate);
    return fps >= kMinFramesPerSecond && fps <= kMaxFramesPerSecond;
}

// Whole rates of 1 or more print without decimals (25/1 gives "25"); others use %g (30000/1001
// gives "29.97").
std::string rateText(AVRational rate) {
    char text[64];
    const double fps = av_q2d(rate);
    if (fps >= 1.0 && std::floor(fps) == fps)
        std::snprintf(text, sizeof text, "%.0f", fps);
    else
        std::snprintf(text, sizeof text, "%g", fps);
    return text;
}

} // namespace

std::optional<std::string> soundRefusal(int rate, int channels) {
    if (rate < kMinSoundRate || rate > kMaxSoundRate)
        return "its sound declares " + std::to_string(rate) +
               " samples a second, which no sound can have";
    if (channels < 1)
        return "its sound declares " + std::to_string(channels) + " channels";
    if (channels > kMaxSoundChannels)
        return "its sound declares " + std::to_string(channels) + " channels, more than the " +
               std::to_string(kMaxSoundChannels) + " this player can mix down";
    return std::nullopt;
}

std::optional<std::string> soundRefusal(const AVCodecParameters& parameters) {
    return soundRefusal(parameters.sample_rate, parameters.ch_layout.nb_channels);
}

std::optional<std::string> pictureRefusal(int width, int height) {
    // The product is taken in long long so it cannot overflow int. 8192x8192 is 67,108,864 pixels,
    // over 4096*4096, so it is refused although each side fits.
    if (width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        static_cast<long long>(width) * height <= kMaxPicturePixels)
        return std::nullopt;
    return "the video is too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
}

std::optional<std::string> frameRateRefusal(const AVStream& stream) {
    const AVRational average = stream.avg_frame_rate;
    const AVRational base = stream.r_frame_rate;
    if (!declared(average) && !declared(base))
        return std::nullopt;
    // One acceptable declared rate is enough: average 5000/1 with base 25/1 passes.
    if ((declared(average) && possible(average)) || (declared(base) && possible(base)))
        return std::nullopt;
    return "its video declares " + rateText(declared(average) ? average : base) +
           " frames a second, which no clip can have";
}

} // namespace media::engine
