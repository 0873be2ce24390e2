// The sound buffer between the decoder and the audio device: sound lands at the clip time
// it belongs to, the device hears silence where there is none, late sound is dropped, the
// writer never waits (a jump in the sound's timestamps cannot hold up the pictures), and
// nothing is kept while nobody listens.

#include "AudioBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <vector>

using media::engine::AudioBuffer;

namespace {

// Mono 16-bit: two bytes a frame; the byte values say which frame they came from.
std::vector<std::uint8_t> frames(std::uint8_t value, int count) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count) * 2, value);
}

std::vector<std::uint8_t> read(AudioBuffer& buffer, int count) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count) * 2, 0xee);
    buffer.read(out.data(), count);
    return out;
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(AudioBuffer, Read_givesSoundAtItsTime_andSilenceInTheGaps) {
    AudioBuffer buffer(2, 1000, 0);
    ASSERT_TRUE(buffer.write(2, frames(7, 3).data(), 3));
    ASSERT_TRUE(buffer.write(8, frames(9, 2).data(), 2));
    EXPECT_EQ(read(buffer, 12),
              concat({frames(0, 2), frames(7, 3), frames(0, 3), frames(9, 2), frames(0, 2)}));
    EXPECT_EQ(buffer.readPosition(), 12);
}

TEST(AudioBuffer, Write_dropsSoundAlreadyPlayed_andSoundAlreadyWritten) {
    AudioBuffer buffer(2, 1000, 0x80);
    EXPECT_EQ(read(buffer, 4), frames(0x80, 4));            // unsigned 8-bit style silence
    ASSERT_TRUE(buffer.write(2, frames(5, 4).data(), 4));   // frames 2..5; 2 and 3 are gone
    ASSERT_TRUE(buffer.write(5, frames(6, 2).data(), 2));   // 5 is already written
    ASSERT_TRUE(buffer.write(-10, frames(1, 5).data(), 5)); // before clip time 0
    EXPECT_EQ(read(buffer, 4), concat({frames(5, 2), frames(6, 1), frames(0x80, 1)}));
}

TEST(AudioBuffer, Write_neverWaits_evenForSoundFarAhead) {
    AudioBuffer buffer(2, 100, 0); // nobody reads: a waiting writer would never return
    auto writes = std::async(std::launch::async, [&] {
        bool all = buffer.write(0, frames(1, 300).data(), 300);
        all = buffer.write(3000, frames(2, 100).data(), 100) && all; // a jump of 27 s
        return buffer.write(3100, frames(3, 100).data(), 100) && all;
    });
    ASSERT_EQ(writes.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(writes.get());
    EXPECT_EQ(buffer.heldFrames(), 500);
    buffer.resumeAt(2999);
    EXPECT_EQ(read(buffer, 3), concat({frames(0, 1), frames(2, 2)}));
}

TEST(AudioBuffer, Write_dropsWhatExceedsTheCap) {
    AudioBuffer buffer(2, 10, 0); // holds ten seconds: 100 frames
    ASSERT_TRUE(buffer.write(0, frames(1, 80).data(), 80));
    ASSERT_TRUE(buffer.write(80, frames(2, 40).data(), 40)); // only 20 fit
    EXPECT_EQ(buffer.heldFrames(), 100);
    read(buffer, 90);
    EXPECT_EQ(read(buffer, 12), concat({frames(2, 10), frames(0, 2)}));
    EXPECT_EQ(buffer.heldFrames(), 0);
}

TEST(AudioBuffer, Stop_failsEveryWriteFromThenOn) {
    AudioBuffer buffer(2, 100, 0);
    ASSERT_TRUE(buffer.write(0, frames(1, 10).data(), 10));
    buffer.stop();
    EXPECT_FALSE(buffer.write(10, frames(1, 10).data(), 10));
}

TEST(AudioBuffer, Discard_dropsEverything_untilResumedAtALaterTime) {
    AudioBuffer buffer(2, 100, 0);
    ASSERT_TRUE(buffer.write(0, frames(1, 300).data(), 300));
    buffer.discard();
    EXPECT_EQ(buffer.heldFrames(), 0);
    ASSERT_TRUE(buffer.write(300, frames(2, 10).data(), 10)); // dropped: nobody listens
    EXPECT_EQ(read(buffer, 3), frames(0, 3));
    buffer.resumeAt(305);
    ASSERT_TRUE(buffer.write(300, frames(3, 10).data(), 10)); // 300..304 are past
    EXPECT_EQ(buffer.readPosition(), 305);
    EXPECT_EQ(read(buffer, 6), concat({frames(3, 5), frames(0, 1)}));
}

namespace {

// Sound placed by a damaged timestamp at the far end of the clip's frames.
struct FarWrite {
    const char* name;
    std::int64_t first;
    std::int64_t frames;
    std::int64_t held; // frames held after it
};

constexpr std::int64_t kLastFrame = std::numeric_limits<std::int64_t>::max();

const FarWrite kFarWrites[] = {
    {"EndingPastTheLastFrame_isDropped", kLastFrame - 2, 5, 0},
    {"EndingJustBeforeTheLastFrame_isHeldLikeAnySoundAhead", kLastFrame - 10, 5, 5},
};

class AudioBufferFarWrite : public ::testing::TestWithParam<FarWrite> {};

} // namespace

TEST_P(AudioBufferFarWrite, Write_placesOnlyWhatItCanCount) {
    const FarWrite& c = GetParam();
    AudioBuffer buffer(2, 100, 0); // holds 1000 frames
    EXPECT_TRUE(buffer.write(c.first, frames(4, static_cast<int>(c.frames)).data(), c.frames));
    EXPECT_EQ(buffer.heldFrames(), c.held);
    EXPECT_EQ(read(buffer, 2), frames(0, 2));
}

INSTANTIATE_TEST_SUITE_P(DamagedTimestamps, AudioBufferFarWrite, ::testing::ValuesIn(kFarWrites),
                         [](const ::testing::TestParamInfo<FarWrite>& info) {
                             return std::string(info.param.name);
                         });
