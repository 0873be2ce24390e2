#pragma once
// AudioClock: the clock of a clip with sound, made from what the sound device reports and
// the steady clock. The device's time is the clip time of the sound being heard; it moves
// in coarse steps (the device's period, the sampling of its time), so between steps the
// steady clock fills in, at most kFillSeconds; past that the clock waits for the device
// (the picture waits for the sound). A device that has not moved for kStallSeconds (a
// device that has not yet played kFillSeconds since it started, kStartSeconds: a sound
// server may take a while to get a stream flowing), that has fallen kStallSeconds behind
// the steady clock since it got flowing (a stopped server's stream creeps on by its
// client's estimate, holding the pictures back), or that reports a failure, is given
// up: from then on the clock runs on the steady clock from where it stood, until its owner
// has a new device playing and says so (rejoin). While no device plays (before one has started,
// while the clip is not to be heard) the steady clock alone moves it. It never goes back.
//
// Pure logic, no clock of its own: every call is given the steady time, so the whole
// behaviour is a table of readings. Threads: one owner (the GUI thread's AudioOutput).

#include <cstdint>

namespace media::engine {

// What the sound device reports, sampled on the audio thread.
struct DeviceReading {
    enum class State { None, Playing, Failed };
    State state = State::None;
    std::uint64_t session = 0; // a new number each time a device starts playing
    double clipSeconds = 0.0;  // the clip time of the sound heard at `steadySeconds`
    double steadySeconds = 0.0;
};

class AudioClock {
public:
    static constexpr double kFillSeconds = 0.25;
    static constexpr double kStallSeconds = 1.0;
    static constexpr double kStartSeconds = 2.0;

    void start(double steadyNow);
    void pause(double steadyNow, const DeviceReading& device);
    double read(double steadyNow, const DeviceReading& device);
    bool running() const { return isRunning; }
    // The device was given up (stalled or failed).
    bool deviceLost() const { return lost; }
    // A new device is on its way: its session is followed once it plays, and given up
    // again if it stalls or fails. The owner hands over no reading of the device given up.
    void rejoin();
    // The clock follows a device whose time is moving (not one still starting up).
    bool followsDevice() const { return following; }

private:
    double given = 0.0;    // the last value handed out
    double lastRead = 0.0; // steady time of the last reading
    std::uint64_t session = 0;
    double lastDevice = 0.0;
    double lastChange = 0.0;    // steady time the device's time last moved
    double sessionStart = 0.0;  // the device's time when its session began
    bool moved = false;         // the device has played a while in this session
    double flowingSteady = 0.0; // steady and device time when it got flowing
    double flowingDevice = 0.0;
    bool isRunning = false;
    bool lost = false;
    bool following = false;
};

} // namespace media::engine
