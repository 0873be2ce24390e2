// Timestamps a damaged file can hold: values at the ends of the 64-bit range, and time
// bases that make a time infinite or not a number. Counting frames from them must not
// overflow, and each is treated as the missing timestamp it really is: a picture takes the
// next index, an empty packet or a stated length adds nothing, and sound goes on where it
// was. Built with UndefinedBehaviorSanitizer, an overflow ends the run.

#include "AudioDecoder.h"
#include "FfmpegLoader.h"
#include "FrameTimeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

extern "C" {
#include <libavutil/avutil.h>
}

using namespace media::engine;

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min() + 1; // below is "none"

enum class Step { Picture, Repeat, End };

struct TimelineCase {
    const char* name;
    std::int64_t first; // the first picture's timestamp, index 0
    Step step;          // what comes after it
    std::int64_t ts;    // its timestamp, or the stated length
    std::int64_t count; // frames counted after it
};

// One tick is one frame (15 fps), so every number here is also an index.
const TimelineCase kTimelineCases[] = {
    {"PictureFarAfter_anOriginFarBefore", kMin, Step::Picture, kMax, 2},
    {"PictureFarBefore_anOriginFarAfter", kMax, Step::Picture, -2, 2},
    {"RepeatFarAfter_theOrigin", -10, Step::Repeat, kMax, 1},
    {"RepeatFarBefore_theOrigin", 10, Step::Repeat, kMin, 1},
    {"LengthFarAfter_theOrigin", -1, Step::End, kMax, 1},
    {"LengthFarBefore_theOrigin", 5, Step::End, kMin, 1},
};

class DamagedTimeline : public ::testing::TestWithParam<TimelineCase> {
protected:
    static void SetUpTestSuite() { loadFfmpeg(); }
};

TEST_P(DamagedTimeline, Timestamp_countsAsMissing) {
    const TimelineCase& c = GetParam();
    FrameTimeline timeline(AVRational{1, 15}, AVRational{15, 1});
    ASSERT_EQ(timeline.picture(c.first), 0);
    switch (c.step) {
    case Step::Picture:
        EXPECT_EQ(timeline.picture(c.ts), c.count - 1);
        break;
    case Step::Repeat:
        EXPECT_EQ(timeline.repeat(c.ts),
                  c.count > 1 ? std::optional<std::int64_t>(c.count - 1) : std::nullopt);
        break;
    case Step::End:
        timeline.endAt(c.ts);
        break;
    }
    EXPECT_EQ(timeline.count(), c.count);
}

INSTANTIATE_TEST_SUITE_P(Timestamps, DamagedTimeline, ::testing::ValuesIn(kTimelineCases),
                         [](const ::testing::TestParamInfo<TimelineCase>& info) {
                             return std::string(info.param.name);
                         });

struct SoundCase {
    const char* name;
    std::optional<std::int64_t> next; // where the sound before ends (none: the first sound)
    std::int64_t pts;
    AVRational timeBase;
    double originSeconds;
    std::int64_t frame; // where the sound goes, at 48 kHz
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr AVRational kSeconds{1, 1};
constexpr AVRational kSamples{1, 48000};
constexpr AVRational kNoUnit{1, 0}; // a time base a damaged header gives: every time infinite

const SoundCase kSoundCases[] = {
    {"TimeBeyondEveryFrame_goesOnAfterTheSound", 100, kMax, kSeconds, 0.0, 100},
    {"TimeBeyondEveryFrame_startsAtZero", std::nullopt, kMax, kSeconds, 0.0, 0},
    {"TimeBeforeEveryFrame_goesOnAfterTheSound", 100, kMin, kSeconds, 0.0, 100},
    {"TimeBeforeEveryFrame_startsAtZero", std::nullopt, kMin, kSeconds, 0.0, 0},
    {"TimeNotExactToTheFrame_goesOnAfterTheSound", 100, std::int64_t{1} << 62, kSamples, 0.0, 100},
    {"InfiniteTime_goesOnAfterTheSound", 100, 1000, kNoUnit, 0.0, 100},
    {"TimeNotANumber_startsAtZero", std::nullopt, 0, kNoUnit, 0.0, 0},
    {"OriginInfinite_startsAtZero", std::nullopt, 4800, kSamples, kInfinity, 0},
    {"OriginNotANumber_goesOnAfterTheSound", 100, 4800, kSamples, kNotANumber, 100},
    {"GoodTime_afterSoundPlacedFarBefore", kMin, 4800, kSamples, 0.0, 4800},
};

class DamagedSoundTimestamp : public ::testing::TestWithParam<SoundCase> {};

TEST_P(DamagedSoundTimestamp, Sound_goesWhereItsTimeCanBeCounted) {
    const SoundCase& c = GetParam();
    EXPECT_EQ(soundFrameAt(c.next, c.pts, c.timeBase, c.originSeconds, 48000), c.frame);
}

INSTANTIATE_TEST_SUITE_P(Timestamps, DamagedSoundTimestamp, ::testing::ValuesIn(kSoundCases),
                         [](const ::testing::TestParamInfo<SoundCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
