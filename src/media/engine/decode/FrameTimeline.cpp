#include "FrameTimeline.h"

#include "CheckedMath.h"
#include "Ffmpeg.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace media::engine {

namespace {

bool sane(AVRational rate) {
    if (rate.num <= 0 || rate.den <= 0)
        return false;
    const double fps = av_q2d(rate);
    return fps >= 0.1 && fps <= 1000.0;
}

} // namespace

AVRational frameRateOf(AVRational averageRate, AVRational realRate, AVRational timeBase) {
    if (sane(averageRate))
        return averageRate;
    if (sane(realRate))
        return realRate;
    if (timeBase.num > 0 && sane(av_inv_q(timeBase)))
        return av_inv_q(timeBase);
    return AVRational{25, 1};
}

FrameTimeline::FrameTimeline(AVRational timeBase, AVRational frameRate)
    : timeBase(timeBase)
    , rate(frameRate)
    // Ten seconds of frames: more than any run of skipped frames a recorder writes,
    // far less than the jump of a damaged 64-bit timestamp.
    , maxLeap(std::max<std::int64_t>(300, ffmpeg().av_rescale(10, frameRate.num, frameRate.den))) {}

std::optional<std::int64_t> FrameTimeline::indexOf(std::int64_t ts) const {
    if (ts == AV_NOPTS_VALUE || !origin || timeBase.num <= 0 || timeBase.den <= 0)
        return std::nullopt;
    // Timestamps too far apart to subtract cannot both be times of one stream: damage.
    const std::optional<std::int64_t> sinceOrigin = checkedSub(ts, *origin);
    if (!sinceOrigin)
        return std::nullopt;
    const AVRational frameDuration = av_inv_q(rate);
    return ffmpeg().av_rescale_q_rnd(
        *sinceOrigin, timeBase, frameDuration,
        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

bool FrameTimeline::closeAhead(std::int64_t index) const {
    const std::optional<std::int64_t> leap = checkedSub(index, last);
    return leap && *leap > 0 && *leap <= maxLeap;
}

std::int64_t FrameTimeline::picture(std::int64_t pts) {
    if (!origin && pts != AV_NOPTS_VALUE)
        origin = pts;
    std::int64_t index = last + 1;
    if (const auto byTime = indexOf(pts); byTime && *byTime > index && closeAhead(*byTime))
        index = *byTime;
    last = index;
    return index;
}

std::optional<std::int64_t> FrameTimeline::repeat(std::int64_t ts) {
    const auto byTime = indexOf(ts);
    if (last < 0 || !byTime || !closeAhead(*byTime))
        return std::nullopt;
    last = *byTime;
    return last;
}

void FrameTimeline::endAt(std::int64_t duration) {
    const auto frames = indexOf(duration); // from the first picture: a count, not an index
    if (last >= 0 && frames && *frames > count() && closeAhead(*frames))
        last = *frames - 1;
}

} // namespace media::engine
