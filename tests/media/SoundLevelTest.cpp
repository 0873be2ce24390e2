// The visitor's level on the samples the sound device pulls: exact under the clips' own
// level, today's samples bit for bit at it, and above it a limiter that keeps a full-scale
// clip under the ceiling without holding a quiet one back for long.

#include "SoundLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

using media::engine::LevelStage;

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr std::size_t kBlockFrames = 960; // 20 ms, about what the device pulls at a time

// A stereo sine of 440 Hz at `amplitude` of full scale, `frames` long, from frame `from`.
std::vector<std::int16_t> tone(double amplitude, std::size_t frames, std::size_t from = 0) {
    std::vector<std::int16_t> samples(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(from + i) / kRate;
        const auto value = std::int16_t(
            std::lround(amplitude * 32767.0 * std::sin(2 * std::numbers::pi * 440.0 * t)));
        samples[i * kChannels] = samples[i * kChannels + 1] = value;
    }
    return samples;
}

double rms(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

int peak(const std::vector<std::int16_t>& samples) {
    int most = 0;
    for (const std::int16_t s : samples)
        most = std::max(most, std::abs(int(s)));
    return most;
}

// `seconds` of the tone through `stage`, block by block as a device pulls; the last block.
std::vector<std::int16_t> play(LevelStage& stage, double amplitude, double decibels, double seconds,
                               std::size_t& at, int* loudest = nullptr) {
    std::vector<std::int16_t> block;
    const auto blocks = std::size_t(seconds * kRate / kBlockFrames);
    for (std::size_t b = 0; b < blocks; ++b) {
        block = tone(amplitude, kBlockFrames, at);
        at += kBlockFrames;
        stage.apply(block.data(), block.size(), decibels, kChannels, kRate);
        if (loudest)
            *loudest = std::max(*loudest, peak(block));
    }
    return block;
}

struct GainCase {
    const char* name;
    double decibels;
};

class QuietClip : public testing::TestWithParam<GainCase> {};

// A clip at a quarter of full scale has room for +6 dB: every step is its exact gain.
TEST_P(QuietClip, isPlayedAtExactlyTheLevelsGain) {
    LevelStage stage;
    std::size_t at = 0;
    const auto block = play(stage, 0.25, GetParam().decibels, 0.2, at);
    const double expected = std::pow(10.0, GetParam().decibels / 20.0);
    EXPECT_NEAR(rms(block) / rms(tone(0.25, kBlockFrames, at - kBlockFrames)), expected,
                expected * 0.002);
}

const GainCase kGains[] = {{"Lowest", -18}, {"NineDown", -9}, {"ThreeDown", -3},
                           {"Default", 0},  {"ThreeUp", 3},   {"Highest", 6}};

INSTANTIATE_TEST_SUITE_P(Level, QuietClip, testing::ValuesIn(kGains),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundLevel, atTheDefaultAFullScaleClipIsLeftBitForBit) {
    LevelStage stage;
    auto samples = tone(1.0, kBlockFrames);
    const auto before = samples;
    stage.apply(samples.data(), samples.size(), 0.0, kChannels, kRate);
    EXPECT_EQ(samples, before);
}

// A clip peaking at nine tenths of full scale would go far over at +6 dB.
TEST(SoundLevel, aboveTheDefaultALoudClipIsHeldUnderTheCeiling) {
    LevelStage stage;
    std::size_t at = 0;
    int loudest = 0;
    const auto block = play(stage, 0.9, 6.0, 1.0, at, &loudest);
    EXPECT_LE(loudest, int(LevelStage::kCeiling * 32768) + 1) << "a peak went over the ceiling";
    // Held at the ceiling, not turned down further: as loud as it may be.
    EXPECT_GE(peak(block), int(LevelStage::kCeiling * 32768) - 64);
}

TEST(SoundLevel, theLimiterLetsGoOfAQuietPassageAfterALoudOne) {
    LevelStage stage;
    std::size_t at = 0;
    play(stage, 0.9, 6.0, 0.5, at);
    const auto block = play(stage, 0.25, 6.0, 1.0, at);
    EXPECT_NEAR(rms(block) / rms(tone(0.25, kBlockFrames, at - kBlockFrames)), 2.0, 0.02);
}

TEST(SoundLevel, aChangeOfLevelIsRampedAcrossABlock) {
    LevelStage stage;
    std::size_t at = 0;
    play(stage, 0.25, 0.0, 0.1, at);
    // A constant signal shows the ramp: from the old gain at the start to the new at the end.
    std::vector<std::int16_t> flat(kBlockFrames * kChannels, 8000);
    stage.apply(flat.data(), flat.size(), -6.0206, kChannels, kRate);
    EXPECT_NEAR(flat.front(), 8000, 10);
    EXPECT_NEAR(flat.back(), 4000, 2);
    EXPECT_TRUE(std::is_sorted(flat.rbegin(), flat.rend())) << "the gain did not fall steadily";
}

TEST(SoundLevel, theProcesssLevelIsClampedAndKept) {
    media::engine::setSoundLevelDecibels(-3);
    EXPECT_EQ(media::engine::soundLevelDecibels(), -3);
    media::engine::setSoundLevelDecibels(40);
    EXPECT_EQ(media::engine::soundLevelDecibels(), 12);
    media::engine::setSoundLevelDecibels(0);
}

} // namespace

// A sink kept from a session played loud starts the next at the level as it is then.
TEST(SoundLevel, aRestartedStageStartsAtTheLevelWithoutARamp) {
    LevelStage stage;
    std::size_t at = 0;
    play(stage, 0.25, 6.0, 0.1, at);
    stage.restart();
    std::vector<std::int16_t> flat(kBlockFrames * kChannels, 8000);
    stage.apply(flat.data(), flat.size(), -6.0206, kChannels, kRate);
    EXPECT_NEAR(flat.front(), 4000, 2);
    EXPECT_NEAR(flat.back(), 4000, 2);
}
