#pragma once
// SoundLevel: how loud the process plays every clip, as a gain in decibels over the clip's own
// level (0 dB, the default, leaves the samples as they are). A visitor may turn it up; the
// samples a clip brings may already reach full scale, so the headroom above 0 dB comes from a
// limiter: a block whose peak the gain would push past the ceiling is turned down just enough,
// and the limiter lets go again over a few tenths of a second, so a loud passage is held
// under full scale without the edges of a hard clip. Below 0 dB the limiter never acts and
// the gain is exact. A change of level is ramped across one block, so it clicks no more
// than a fade does.
//
// Threads: the level is the process's (an atomic any thread sets); a LevelStage belongs to
// one sink's feed, which Qt's sound side may pull from on a thread of its own, so it guards
// its state itself.

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace media::engine {

// Any thread. Clamped to [-60, +12] dB.
void setSoundLevelDecibels(double decibels);
double soundLevelDecibels();

class LevelStage {
public:
    // The limiter keeps peaks at or under this part of full scale (about -0.5 dBFS).
    static constexpr double kCeiling = 0.944;

    // Applies the process's level to `count` interleaved signed 16-bit samples in place.
    void apply(std::int16_t* samples, std::size_t count);
    // The same with the level given, for tests and for a stage of its own.
    void apply(std::int16_t* samples, std::size_t count, double decibels, int channels, int rate);
    // A new session: its first samples start at the level as it is, with the limiter open.
    void restart();

private:
    std::mutex mutex;
    double lastGain = -1.0; // what the last block ended at; -1 before the first
    double limit = 1.0;     // the limiter's own factor, 1 while it does not act
};

} // namespace media::engine
