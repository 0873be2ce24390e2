// The clock of a clip with sound, as a table of readings: it follows the device, fills in
// between the device's steps with the steady clock, waits for a device that falls behind,
// gives up a device that stalls, falls behind or fails and goes on by the steady clock until a new
// one is on its way, runs on the steady clock while no device plays, stands still while paused and
// never goes back.

#include "AudioClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using media::engine::AudioClock;
using media::engine::DeviceReading;

namespace {

enum class Op { Start, Pause, Read, Rejoin };

struct Step {
    Op op;
    double steady;
    DeviceReading device;
    double expected; // what read() gives (after the step, for Start and Pause)
    bool follows;
    bool lost;
};

DeviceReading none() {
    return {};
}
DeviceReading playing(std::uint64_t session, double clip, double at) {
    return {DeviceReading::State::Playing, session, clip, at};
}
DeviceReading failed() {
    return {DeviceReading::State::Failed, 0, 0.0, 0.0};
}

struct ClockCase {
    const char* name;
    std::vector<Step> steps;
};

const ClockCase kCases[] = {
    {"SteadyClock_whileNoDevicePlays",
     {{Op::Start, 10.0, none(), 0.0, false, false},
      {Op::Read, 10.5, none(), 0.5, false, false},
      {Op::Read, 11.0, none(), 1.0, false, false}}},
    {"FollowsTheDevice_fillingInBetweenItsSteps",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.0, playing(1, 0.0, 0.0), 0.0, false, false}, // started, not flowing yet
      {Op::Read, 0.02, playing(1, 0.0, 0.0), 0.02, false, false},
      {Op::Read, 0.05, playing(1, 0.05, 0.05), 0.05, false, false},
      {Op::Read, 0.3, playing(1, 0.3, 0.3), 0.3, true, false},
      {Op::Read, 0.32, playing(1, 0.3, 0.3), 0.32, true, false}}},
    {"WaitsForADeviceBehind_neverGoingBack",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.1, playing(1, 0.1, 0.1), 0.1, false, false},
      {Op::Read, 0.5, playing(1, 0.1, 0.1), 0.35, false, false}, // filled in, at most 0.25
      {Op::Read, 0.6, playing(1, 0.2, 0.6), 0.35, false, false}, // the device is behind
      {Op::Read, 0.8, playing(1, 0.4, 0.8), 0.4, true, false}}},
    {"JumpsWithADeviceAhead",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.1, none(), 0.1, false, false},
      {Op::Read, 0.2, playing(1, 0.5, 0.2), 0.5, false, false}}},
    {"GivesUpAStalledDevice_andGoesOnSteadily",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.0, playing(1, 0.0, 0.0), 0.0, false, false},
      {Op::Read, 0.3, playing(1, 0.3, 0.3), 0.3, true, false},
      {Op::Read, 1.3, playing(1, 0.3, 0.3), 0.55, true, false},
      {Op::Read, 1.5, playing(1, 0.3, 0.3), 0.75, false, true},
      {Op::Read, 2.0, playing(1, 5.0, 2.0), 1.25, false, true}}}, // for good
    {"GivesUpADeviceFallingBehind_andGoesOnSteadily",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.0, playing(1, 0.0, 0.0), 0.0, false, false},
      {Op::Read, 0.3, playing(1, 0.3, 0.3), 0.3, true, false}, // flowing
      {Op::Read, 1.0, playing(1, 0.5, 1.0), 0.5, true, false}, // creeping: waited for
      {Op::Read, 1.6, playing(1, 0.8, 1.6), 0.8, true, false},
      {Op::Read, 2.0, playing(1, 0.9, 2.0), 1.2, false, true}}}, // over a second behind
    {"GivesADeviceJustStartedLonger_thenGivesItUp",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.0, playing(1, 0.0, 0.0), 0.0, false, false},
      {Op::Read, 0.1, playing(1, 0.1, 0.1), 0.1, false, false},  // a stutter at the start
      {Op::Read, 1.6, playing(1, 0.1, 0.1), 0.35, false, false}, // waited for
      {Op::Read, 2.5, playing(1, 0.1, 0.1), 1.25, false, true}}},
    {"GivesUpAFailedDevice_andGoesOnSteadily",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.2, playing(1, 0.2, 0.2), 0.2, false, false},
      {Op::Read, 0.5, playing(1, 0.5, 0.5), 0.5, true, false},
      {Op::Read, 0.6, failed(), 0.6, false, true},
      {Op::Read, 0.7, playing(2, 3.0, 0.7), 0.7, false, true}}},
    {"StandsStillWhilePaused_andResumesWithoutAStall",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.5, playing(1, 0.5, 0.5), 0.5, false, false},
      {Op::Read, 1.0, playing(1, 1.0, 1.0), 1.0, true, false},
      {Op::Pause, 1.0, playing(1, 1.0, 1.0), 1.0, false, false},
      {Op::Read, 5.0, playing(1, 1.0, 1.0), 1.0, false, false},
      {Op::Start, 5.0, none(), 1.0, false, false},
      {Op::Read, 5.1, playing(1, 1.0, 1.0), 1.1, true, false}}},
    {"NewDeviceAfterSilence_takesOverWhereTheClockStands",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 1.0, playing(1, 1.0, 1.0), 1.0, false, false},
      {Op::Read, 1.2, none(), 1.2, false, false},
      {Op::Read, 1.3, playing(2, 1.25, 1.25), 1.3, false, false},
      {Op::Read, 1.4, playing(2, 1.25, 1.25), 1.4, false, false},
      {Op::Read, 1.5, playing(2, 1.45, 1.5), 1.45, false, false},
      {Op::Read, 1.6, playing(2, 1.6, 1.6), 1.6, true, false}}},
    {"RejoinsANewDeviceAfterALoss_andGivesItUpInTurn",
     {{Op::Start, 0.0, none(), 0.0, false, false},
      {Op::Read, 0.0, playing(1, 0.0, 0.0), 0.0, false, false},
      {Op::Read, 0.3, playing(1, 0.3, 0.3), 0.3, true, false},
      {Op::Read, 0.6, failed(), 0.6, false, true},
      {Op::Rejoin, 1.0, none(), 1.0, false, false}, // steady while the new one starts
      {Op::Read, 1.5, none(), 1.5, false, false},
      {Op::Read, 1.6, playing(2, 1.6, 1.6), 1.6, false, false},
      {Op::Read, 2.0, playing(2, 2.0, 2.0), 2.0, true, false}, // followed
      {Op::Read, 2.2, playing(2, 2.0, 2.0), 2.2, true, false},
      {Op::Read, 3.1, playing(2, 2.0, 2.0), 3.1, false, true}}}, // stalled: lost again
};

class AudioClockTable : public ::testing::TestWithParam<ClockCase> {};

} // namespace

TEST_P(AudioClockTable, Readings_giveTheExpectedClock) {
    AudioClock clock;
    int n = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        double value = 0.0;
        switch (step.op) {
        case Op::Start:
            clock.start(step.steady);
            value = clock.read(step.steady, step.device);
            break;
        case Op::Pause:
            clock.pause(step.steady, step.device);
            value = clock.read(step.steady, step.device);
            break;
        case Op::Read:
            value = clock.read(step.steady, step.device);
            break;
        case Op::Rejoin:
            clock.rejoin();
            value = clock.read(step.steady, step.device);
            break;
        }
        EXPECT_NEAR(value, step.expected, 1e-9);
        EXPECT_EQ(clock.followsDevice(), step.follows);
        EXPECT_EQ(clock.deviceLost(), step.lost);
    }
}

INSTANTIATE_TEST_SUITE_P(Clock, AudioClockTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
