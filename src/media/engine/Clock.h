#pragma once
// Clocks. A Clock is a source of seconds that only moves forward: the steady clock, the
// audio device's processed time, or a test's hand-driven clock. PlaybackClock turns one
// into clip time: it starts at 0 and stands still while the clip is paused.
//
// A player uses the audio device's clock when the clip has sound and an output exists,
// otherwise the steady clock; a test may give the player its own clock instead (then the
// clip plays silent and moves exactly as far as the test advances it).
//
// Threads: SteadyClock and ManualClock may be read and advanced from any thread (atomics).
// PlaybackClock is the GUI thread's alone.

#include <atomic>
#include <chrono>
#include <memory>

namespace media::engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed start; never decreases.
    virtual double seconds() const = 0;
};

class SteadyClock : public Clock {
public:
    double seconds() const override;

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// A clock that moves only when told to: tests run a clip of a thousand frames in the time
// it takes to decode them.
class ManualClock : public Clock {
public:
    double seconds() const override { return now.load(); }
    void set(double secondsNow) { now = secondsNow; }
    void advance(double delta) { now = now.load() + delta; }

private:
    std::atomic<double> now{0.0};
};

class PlaybackClock {
public:
    explicit PlaybackClock(std::shared_ptr<Clock> source);

    // Clip time in seconds: 0 until the first start, frozen while paused.
    double seconds() const;
    void start();
    void pause();
    bool running() const { return isRunning; }
    const Clock& source() const { return *clock; }

private:
    std::shared_ptr<Clock> clock;
    double base = 0.0;   // source time at which clip time was 0 (while running)
    double frozen = 0.0; // clip time while paused
    bool isRunning = false;
};

} // namespace media::engine
