#include "SoundLevel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace media::engine {

namespace {
// Every clip is played in the sink's one format (AudioOutput): stereo at 48 kHz.
constexpr int kChannels = 2;
constexpr int kRate = 48000;
// How fast the limiter lets go once a loud passage is over: 20 dB a second.
constexpr double kReleaseDecibelsPerSecond = 20.0;

std::atomic<double> level{0.0};

double gainOf(double decibels) {
    return std::pow(10.0, decibels / 20.0);
}
} // namespace

void setSoundLevelDecibels(double decibels) {
    level.store(std::clamp(decibels, -60.0, 12.0));
}

double soundLevelDecibels() {
    return level.load();
}

void LevelStage::restart() {
    const std::lock_guard hold(mutex);
    lastGain = -1.0;
    limit = 1.0;
}

void LevelStage::apply(std::int16_t* samples, std::size_t count) {
    apply(samples, count, level.load(), kChannels, kRate);
}

void LevelStage::apply(std::int16_t* samples, std::size_t count, double decibels, int channels,
                       int rate) {
    const std::lock_guard hold(mutex);
    const double target = gainOf(decibels);
    if (count == 0)
        return;
    // At 0 dB with the limiter at rest the samples are today's, bit for bit.
    if (target == 1.0 && (lastGain == 1.0 || lastGain < 0) && limit == 1.0) {
        lastGain = 1.0;
        return;
    }

    int peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    const double peakShare = peak / 32768.0;

    // The limiter lets go at its own pace and closes at once on a peak the gain would push
    // past the ceiling.
    const double frames = double(count) / std::max(1, channels);
    const double seconds = frames / std::max(1, rate);
    // A sample is never made louder than the ceiling, nor softer than it came by the limiter:
    // at or under 0 dB it never acts.
    const double allowed = std::max(kCeiling, peakShare);
    limit = std::min(1.0, limit * gainOf(kReleaseDecibelsPerSecond * seconds));
    const bool attack = peakShare * target * limit > allowed;
    if (attack)
        limit = allowed / (peakShare * target);
    const double end = target * limit;

    // From the gain the last block ended at to this one's, frame by frame, but for a limiter
    // that closes: that takes the whole block at once, or its first samples would go over.
    const double from = attack || lastGain < 0 ? end : lastGain;
    const auto perFrame = std::size_t(std::max(1, channels));
    for (std::size_t i = 0; i < count; ++i) {
        const double along = double(i / perFrame + 1) / frames;
        const double gain = from + (end - from) * std::min(1.0, along);
        const double value = std::lround(samples[i] * gain);
        samples[i] = std::int16_t(std::clamp(value, -32768.0, 32767.0));
    }
    lastGain = end;
}

} // namespace media::engine
