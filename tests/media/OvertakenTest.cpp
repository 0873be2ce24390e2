// Sound first: a picture that a later one has overtaken by the clock is not converted, yet
// it counts, so the position is the frame due by the clock and the clip comes to rest at
// exactly its frame count; pictures on time are all converted and shown; and a machine too
// slow for every picture still converts some of them.

#include "MediaFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

constexpr int kFrames = 120;
constexpr int kFps = 20;

std::string clip() {
    const clipwriter::ClipSettings settings{
        .width = 64, .height = 48, .fpsNum = kFps, .fpsDen = 1, .frames = kFrames, .audio = false};
    return makeClip("overtaken.avi", settings);
}

struct JumpCase {
    const char* name;
    int jumpTo;     // the frame the clock jumps to once playing; past the clip: its end
    bool overtakes; // whether the decoder finds pictures already overtaken
};

const JumpCase kJumps[] = {
    {"StepsOnly", 0, false},
    {"AQuarterIn", kFrames / 4, true},
    {"HalfWay", kFrames / 2, true},
    {"PastTheEnd", kFrames * 2, true},
};

class Overtaken : public ::testing::TestWithParam<JumpCase> {};

} // namespace

TEST_P(Overtaken, PicturesLeftBehindAreNotConverted_andThePositionStaysExact) {
    const JumpCase& c = GetParam();
    Stage stage;
    stage.player->setFileName(clip());
    stage.player->Open();
    media::engine::Playback& engine = stage.player->engine();
    stage.player->Play();
    // The decoder fills its queue ahead of frame 0 first: those pictures are on time.
    ASSERT_TRUE(waitFor([&] { return engine.decoderIdle(); }));
    int finished = 0;
    QObject::connect(&engine, &media::engine::Playback::finished, [&] { ++finished; });

    int from = 1;
    if (c.jumpTo > 0) {
        stage.clockToFrame(c.jumpTo, kFps, 1);
        const std::int64_t due = std::min(c.jumpTo, kFrames);
        ASSERT_TRUE(waitFor([&] { return engine.position() == due; }))
            << "the position is " << engine.position().value_or(-1) << ", not " << due;
        ASSERT_TRUE(waitFor([&] { return engine.decoderIdle() || engine.atEnd(); }));
        from = c.jumpTo + 1;
    }
    // Then frame by frame to the end, each step's picture on time.
    for (int k = from; k <= kFrames; ++k) {
        stage.clockToFrame(k, kFps, 1);
        ASSERT_TRUE(waitFor([&] { return engine.position() == k; }))
            << "at frame " << k << " the position is " << engine.position().value_or(-1);
    }
    stage.clock->advance(100.0);
    ASSERT_TRUE(waitFor([&] { return engine.atEnd(); }));
    EXPECT_EQ(engine.position(), kFrames);
    EXPECT_EQ(engine.frameCount(), kFrames);
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));

    const std::int64_t overtaken = engine.overtakenPictures();
    if (!c.overtakes) {
        EXPECT_EQ(overtaken, 0) << "pictures on time were left unconverted";
        return;
    }
    EXPECT_GT(overtaken, 0) << "every picture left behind by the jump was converted";
    // Only pictures behind the jump can have been left; of those, one in every few is
    // still converted (kFps / 4 may be left in a row).
    const int behind = std::min(c.jumpTo, kFrames);
    EXPECT_LT(overtaken, behind);
    EXPECT_GE(behind - overtaken, behind / (kFps / 4 + 1) - 2)
        << "too few of the pictures behind were converted";
}

INSTANTIATE_TEST_SUITE_P(Jumps, Overtaken, ::testing::ValuesIn(kJumps),
                         [](const auto& info) { return std::string(info.param.name); });
