#pragma once
// Clocks. A Clock is a source of seconds that only moves forward: the steady clock, the
// audio device's processed time, or a test's hand-driven clock. PlaybackClock turns one
// into clip time: it starts at 0 and stands still while the clip is paused.
//
// A player uses the audio device's clock when the clip has sound and an output exists,
// otherwise the steady clock; a test may give the player its own clock instead (then the
// clip plays silent and moves exactly as far as the test advances it).
//
// A clock that jumps instead of flowing (a test's) says so to those who follow it, so a
// player shows the frame due by a moved test clock at once instead of at its next look.
//
// Threads: SteadyClock and ManualClock may be read and advanced from any thread (atomics);
// jump watchers are called on the thread that moved the clock, under the clock's lock, so
// they must only post (a queued call). PlaybackClock is the GUI thread's alone.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace media::engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed start; never decreases.
    virtual double seconds() const = 0;

    // `onJump` is called each time the clock is moved by hand, until the returned handle is
    // released. Flowing clocks never jump: they return nothing and call nothing.
    using Watch = std::shared_ptr<void>;
    virtual Watch watchJumps(std::function<void()> onJump);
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
    void set(double secondsNow);
    void advance(double delta);
    Watch watchJumps(std::function<void()> onJump) override;

private:
    struct Watchers {
        std::mutex mutex;
        std::uint64_t lastId = 0;
        std::vector<std::pair<std::uint64_t, std::function<void()>>> list;
    };
    void jumped();

    std::atomic<double> now{0.0};
    // Shared with the handles, which may outlive the clock.
    std::shared_ptr<Watchers> watchers = std::make_shared<Watchers>();
};

class PlaybackClock {
public:
    explicit PlaybackClock(std::shared_ptr<Clock> source);

    // Clip time in seconds: 0 until the first start, frozen while paused.
    double seconds() const;
    void start();
    void pause();
    bool running() const { return isRunning; }
    Clock::Watch watchJumps(std::function<void()> onJump) {
        return clock->watchJumps(std::move(onJump));
    }

private:
    std::shared_ptr<Clock> clock;
    double base = 0.0;   // source time at which clip time was 0 (while running)
    double frozen = 0.0; // clip time while paused
    bool isRunning = false;
};

} // namespace media::engine
