// The position, frame by frame, on a test clock: 0 after open, the index of the frame due
// while playing (with that frame's picture up), then the frame count, held for good; over
// every codec the clip writer has, several frame rates, with and without sound.

#include "MediaFixture.h"
#include "RiffEdit.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

using namespace mediatest;
using clipwriter::VideoCodec;

namespace {

struct PositionCase {
    const char* name;
    VideoCodec codec;
    int fpsNum;
    int fpsDen;
    int frames;
    bool audio;
    int width = 160;
    int height = 120; // above about half of 720p, the decoder's frame threads join in
};

const PositionCase kCases[] = {
    {"Mpeg4_15fps_sound", VideoCodec::Mpeg4, 15, 1, 40, true},
    {"Mpeg4_ntsc_silent", VideoCodec::Mpeg4, 30000, 1001, 40, false},
    {"Mpeg4_thousandFrames", VideoCodec::Mpeg4, 30, 1, 1000, false},
    {"Mjpeg_25fps_sound", VideoCodec::Mjpeg, 25, 1, 30, true},
    {"Mjpeg_24000over1001_silent", VideoCodec::Mjpeg, 24000, 1001, 30, false},
    {"Cinepak_15fps_sound", VideoCodec::Cinepak, 15, 1, 20, true},
    {"Cinepak_7fps_silent", VideoCodec::Cinepak, 7, 1, 20, false},
    {"MsVideo1_10fps_sound", VideoCodec::MsVideo1, 10, 1, 25, true},
    {"MsVideo1_5point5fps_silent", VideoCodec::MsVideo1, 11, 2, 25, false},
    {"Raw_15fps_sound", VideoCodec::RawBgr24, 15, 1, 25, true},
    {"Raw_1fps_silent", VideoCodec::RawBgr24, 1, 1, 6, false},
    {"Mpeg4_hd_sound", VideoCodec::Mpeg4, 25, 1, 30, true, 1280, 720},
    {"Mjpeg_hd_silent", VideoCodec::Mjpeg, 30, 1, 20, false, 1280, 720},
};

std::string clipFor(const PositionCase& c) {
    const clipwriter::ClipSettings settings{.width = c.width,
                                            .height = c.height,
                                            .fpsNum = c.fpsNum,
                                            .fpsDen = c.fpsDen,
                                            .frames = c.frames,
                                            .codec = c.codec,
                                            .audio = c.audio};
    return makeClip(std::string(c.name) + ".avi", settings);
}

// Steps the clock through every frame of the open clip and checks the position and the
// picture at each; then the rest at `frames`, held.
void stepThrough(Stage& stage, int frames, int fpsNum, int fpsDen,
                 const std::vector<int>& pictures) {
    TMediaPlayer& player = *stage.player;
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(shownPatternIndex(player), pictures.at(0));
    player.Play();
    for (int k = 1; k <= frames; ++k) {
        stage.clockToFrame(k, fpsNum, fpsDen);
        ASSERT_TRUE(waitFor([&] { return player.Position() == k; }))
            << "at frame " << k << " the position is " << player.Position().value_or(-1);
        // The position is read from the clock; the picture follows at the presenter's turn.
        const int picture = pictures.at(static_cast<std::size_t>(std::min(k, frames - 1)));
        ASSERT_TRUE(waitFor([&] { return shownPatternIndex(player) == picture; }))
            << "at frame " << k << " the picture is " << shownPatternIndex(player);
        ASSERT_EQ(player.Position(), k) << "the position moved on by itself at frame " << k;
    }
    EXPECT_TRUE(player.engine().atEnd());
    // Held: more time, another Play, more time.
    for (int i = 0; i < 3; ++i) {
        stage.clock->advance(100.0);
        QCoreApplication::processEvents();
        player.Play();
        EXPECT_EQ(player.Position(), frames);
    }
}

std::vector<int> identity(int frames) {
    std::vector<int> pictures(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        pictures[static_cast<std::size_t>(i)] = i;
    return pictures;
}

class Positions : public ::testing::TestWithParam<PositionCase> {};

} // namespace

TEST_P(Positions, Position_isTheDueFrame_thenTheFrameCountHeld) {
    const PositionCase& c = GetParam();
    Stage stage;
    stage.player->setFileName(clipFor(c));
    stage.player->Open();
    EXPECT_EQ(stage.player->engine().hasSound(), false); // a test clock plays silent
    stepThrough(stage, c.frames, c.fpsNum, c.fpsDen, identity(c.frames));
}

INSTANTIATE_TEST_SUITE_P(Clips, Positions, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Empty chunks ("repeat the previous frame") count as frames: the picture before them
// stays up while the position moves on; at the very end they still add to the count.
TEST(EmptyChunks, Position_countsEmptyChunks_asFramesShowingThePreviousPicture) {
    clipwriter::ClipSettings settings{.width = 160, .height = 120, .frames = 12};
    settings.codec = VideoCodec::RawBgr24; // every frame a key frame: any may be emptied
    settings.audio = true;
    QByteArray bytes = readFile(makeClip("empty-source.avi", settings));
    riff::emptyVideoFrames(bytes, {3, 4, 8, 10, 11});
    Stage stage;
    stage.player->setFileName(writeFile("empty-chunks.avi", bytes));
    stage.player->Open();
    stepThrough(stage, 12, 15, 1, {0, 1, 2, 2, 2, 5, 6, 7, 7, 9, 9, 9});
}

// A clip whose frames are all due at once (the clock jumps past its end) still rests at
// its frame count, and says so once.
TEST(Rest, Position_restsAtFrameCount_whenTheClockJumpsPastTheEnd) {
    const clipwriter::ClipSettings settings{
        .width = 64, .height = 48, .frames = 300, .audio = true};
    Stage stage;
    stage.player->setFileName(makeClip("jump.avi", settings));
    stage.player->Open();
    int finished = 0;
    QObject::connect(&stage.player->engine(), &media::engine::Playback::finished,
                     [&] { ++finished; });
    EXPECT_EQ(stage.playToRest(), 300);
    EXPECT_EQ(stage.player->engine().frameCount(), 300);
    // The end is told from the event loop, once: more time and another Play add nothing.
    ASSERT_TRUE(waitFor([&] { return finished > 0; }));
    stage.clock->advance(100.0);
    stage.player->Play();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
}
