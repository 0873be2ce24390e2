#include "AudioClock.h"

#include <algorithm>

namespace media::engine {

void AudioClock::start(double steadyNow) {
    if (isRunning)
        return;
    isRunning = true;
    lastRead = steadyNow;
    lastChange = steadyNow;    // a device resumed after a pause is not stalled
    flowingSteady = steadyNow; // nor behind
    flowingDevice = lastDevice;
}

void AudioClock::pause(double steadyNow, const DeviceReading& device) {
    read(steadyNow, device);
    isRunning = false;
    following = false;
}

void AudioClock::rejoin() {
    lost = false;
    following = false;
    moved = false;
}

double AudioClock::read(double steadyNow, const DeviceReading& device) {
    if (!isRunning)
        return given;
    following = false;
    double estimate = given + (steadyNow - lastRead); // the steady clock alone
    if (!lost && device.state == DeviceReading::State::Failed)
        lost = true;
    if (!lost && device.state == DeviceReading::State::Playing) {
        if (device.session != session || device.clipSeconds != lastDevice) {
            const bool fresh = device.session != session;
            if (fresh)
                sessionStart = device.clipSeconds;
            // A stream's first moments stutter on some servers: it counts as flowing once
            // it has played a fill's worth.
            const bool wasMoving = moved && !fresh;
            moved = device.clipSeconds - sessionStart >= kFillSeconds;
            session = device.session;
            lastDevice = device.clipSeconds;
            // A reading taken before the clock (re)started says nothing about a stall.
            lastChange = fresh ? std::max(device.steadySeconds, lastRead)
                               : std::max(device.steadySeconds, lastChange);
            if (moved && !wasMoving) {
                flowingSteady = lastChange;
                flowingDevice = lastDevice;
            }
        }
        const bool behind =
            moved && (steadyNow - flowingSteady) - (lastDevice - flowingDevice) > kStallSeconds;
        if (behind || steadyNow - lastChange > (moved ? kStallSeconds : kStartSeconds)) {
            lost = true;
        } else {
            following = moved;
            estimate = lastDevice + std::min(steadyNow - lastChange, kFillSeconds);
        }
    }
    given = std::max(given, estimate);
    lastRead = steadyNow;
    return given;
}

} // namespace media::engine
