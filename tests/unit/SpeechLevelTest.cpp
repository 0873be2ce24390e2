// The voice's volume for a visitor's level: the service's own volume at the default level and
// above (it goes no louder), and below it the amplitude the level asks for on the service's
// scale, where -100 is silence.
#include "Speech.h"

#include <gtest/gtest.h>

namespace {

struct LevelCase {
    const char* name;
    double decibels;
    int serviceVolume;
    int expected;
};

void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << c.name;
}

class SpeechLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(SpeechLevel, isTheServiceVolumeForTheAmplitudeAsked) {
    const LevelCase& c = GetParam();
    EXPECT_EQ(platform::Speech::serviceVolumeFor(c.decibels, c.serviceVolume), c.expected);
}

const LevelCase kLevels[] = {
    {"DefaultLeavesTheService", 0, 100, 100},
    {"DefaultLeavesASofterService", 0, 40, 40},
    {"LouderStaysAtTheService", 6, 100, 100},
    {"LouderStaysAtASofterService", 3, 40, 40},
    // Half the amplitude of the loudest: the middle of the scale.
    {"SixDecibelsDownIsHalf", -6.0206, 100, 0},
    {"EighteenDown", -18, 100, -75},
    {"ThreeDownFromASofterService", -3, 0, -29},
    {"FarDownIsSilence", -80, 100, -100},
};

INSTANTIATE_TEST_SUITE_P(Voice, SpeechLevel, testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
