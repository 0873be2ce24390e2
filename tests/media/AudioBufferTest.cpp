// The sound buffer between the decoder and the audio device: sound lands at the clip time
// it belongs to, the device hears silence where there is none, late sound is dropped, and
// a writer waiting for room is always released.

#include "engine/AudioBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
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

TEST(AudioBuffer, Write_waitsWhenFarAhead_untilReadOrStopped) {
    AudioBuffer buffer(2, 100, 0); // two seconds ahead is 200 frames
    ASSERT_TRUE(buffer.write(0, frames(1, 300).data(), 300));
    auto blocked =
        std::async(std::launch::async, [&] { return buffer.write(300, frames(2, 10).data(), 10); });
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    read(buffer, 150); // now 150 ahead: room again
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(blocked.get());

    ASSERT_TRUE(buffer.write(310, frames(3, 100).data(), 100));
    auto stopped =
        std::async(std::launch::async, [&] { return buffer.write(410, frames(4, 10).data(), 10); });
    buffer.stop();
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(stopped.get());
}

TEST(AudioBuffer, Abandon_releasesTheWriter_andDropsEverything) {
    AudioBuffer buffer(2, 100, 0);
    ASSERT_TRUE(buffer.write(0, frames(1, 300).data(), 300));
    auto waiting =
        std::async(std::launch::async, [&] { return buffer.write(300, frames(2, 10).data(), 10); });
    buffer.abandon();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(read(buffer, 3), frames(0, 3));
}
