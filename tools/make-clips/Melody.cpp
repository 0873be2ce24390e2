/*
 * Synthesizes 16-bit audio. Melody loops a 16-step tune of bell tones an octave above rootHz over
 * a drone at half of rootHz, then fades the sum in and out; fill clamps and scales sampleAt for
 * any range of sample indices. fillTone writes a plain 440 Hz sine. Every sample depends only on
 * its absolute index, so separate calls join without clicks.
 */
#include "Melody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace makeclips {
namespace {

constexpr double kNoteSeconds = 0.6;
// These are frequency ratios to the root; 16 steps of 0.6 s make the tune repeat every 9.6 s.
constexpr std::array<double, 6> kScale{1.0, 9.0 / 8.0, 5.0 / 4.0, 3.0 / 2.0, 5.0 / 3.0, 2.0};
// Indices into kScale; -1 rests. Sixteen steps, then it starts again.
constexpr std::array<int, 16> kTune{0, 2, 4, 3, 2, -1, 1, 2, 0, 2, 4, 5, 4, -1, 3, -1};

// A 12 ms linear attack, decay with a 0.45 s time constant, and two weaker overtones; two steps
// (1.2 s) later the level is about 0.07 of its start.
double bell(double hz, double seconds) {
    const double attack = std::min(seconds / 0.012, 1.0);
    const double decay = std::exp(-seconds / 0.45);
    const double phase = 2.0 * std::numbers::pi * hz * seconds;
    return attack * decay *
           (std::sin(phase) + 0.25 * std::sin(2.0 * phase) + 0.08 * std::sin(3.0 * phase));
}

} // namespace

Melody::Melody(double rootHz, long long totalSamples, int sampleRate)
    : rootHz(rootHz)
    , totalSamples(totalSamples)
    , sampleRate(sampleRate)
    , noteSamples(std::max(1LL, std::llround(kNoteSeconds * sampleRate))) {}

double Melody::sampleAt(long long n) const {
    const double seconds = double(n) / sampleRate;
    const long long note = n / noteSamples;
    double value = 0.0;
    // A bell rings on past its own step; the two before still sound faintly.
    for (long long k = std::max(0LL, note - 2); k <= note; ++k) {
        const int step = kTune[static_cast<size_t>(k) % kTune.size()];
        if (step < 0)
            continue;
        const double since = double(n - k * noteSamples) / sampleRate;
        // The bells sound an octave up: with root 220 Hz, step 4 rings at 2 × 220 × 5/3 ≈ 733 Hz.
        value += 0.13 * bell(2.0 * rootHz * kScale[size_t(step)], since);
    }
    // The drone at rootHz/2 swells over a 6 s cycle, between 0.021 and 0.035 in amplitude.
    const double swell = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * seconds / 6.0);
    value +=
        0.035 * (0.6 + 0.4 * swell) * std::sin(2.0 * std::numbers::pi * rootHz * 0.5 * seconds);

    const double fadeIn = std::min(seconds / 0.8, 1.0);
    const double remaining = double(totalSamples - n) / sampleRate;
    // Fades in over 0.8 s and out over the last 1.2 s before totalSamples; samples at or past the
    // end are silent.
    const double fadeOut = std::clamp(remaining / 1.2, 0.0, 1.0);
    return value * fadeIn * fadeOut;
}

void Melody::fill(std::int16_t* samples, int count, long long first) const {
    for (int i = 0; i < count; ++i) {
        // Clamping before scaling keeps the product within int16.
        const double v = std::clamp(sampleAt(first + i), -1.0, 1.0);
        samples[i] = std::int16_t(std::lround(v * 32767.0));
    }
}

// Time comes from the absolute index, so the phase carries on across calls.
void fillTone(double amplitude, std::int16_t* samples, int count, long long first, int sampleRate) {
    for (int i = 0; i < count; ++i) {
        const double seconds = double(first + i) / sampleRate;
        samples[i] = std::int16_t(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * 440.0 * seconds)));
    }
}

} // namespace makeclips
