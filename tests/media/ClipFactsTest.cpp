// What the GUI thread asks about an open clip (its size, rate, length, sound) is read once,
// at the open: the decoder may let the file go as soon as it has read it all, and the
// answers stay the same.

#include "MediaFixture.h"

#include <gtest/gtest.h>

using namespace mediatest;

TEST(ClipFacts, Facts_stayAnswered_afterTheDecoderHasLetTheFileGo) {
    const clipwriter::ClipSettings settings{
        .width = 160, .height = 120, .fpsNum = 10, .frames = 30, .audio = true};
    const std::string path = makeClip("facts.avi", settings);
    Stage stage;
    const int descriptorsClosed = descriptorCount();
    stage.player->setFileName(path);
    stage.player->Open();
    media::engine::Playback& engine = stage.player->engine();
    EXPECT_GT(descriptorCount(), descriptorsClosed) << "the open clip holds its file";
    const QSize size = engine.videoSize();
    const double fps = engine.framesPerSecond();
    const std::optional<double> seconds = engine.durationSeconds();
    EXPECT_EQ(size, QSize(160, 120));
    EXPECT_DOUBLE_EQ(fps, 10.0);
    ASSERT_TRUE(seconds.has_value());
    EXPECT_NEAR(*seconds, 3.0, 1e-6);

    ASSERT_EQ(stage.playToRest(), 30);
    EXPECT_EQ(descriptorCount(), descriptorsClosed) << "the file is let go once read";
    EXPECT_EQ(engine.videoSize(), size);
    EXPECT_EQ(engine.framesPerSecond(), fps);
    EXPECT_EQ(engine.durationSeconds(), seconds);
    EXPECT_FALSE(engine.hasSound()); // a test clock plays silent
    EXPECT_EQ(engine.position(), 30);
}
