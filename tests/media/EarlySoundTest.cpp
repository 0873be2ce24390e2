// A file with far more sound before its first picture than any interleaving puts there:
// what the open holds of it for the decode thread stays within the cap, and the clip still
// opens and plays to its frame count.

#include "AudioBuffer.h"
#include "AudioFormat.h"
#include "MediaFixture.h"
#include "PictureBounds.h"
#include "Pipeline.h"
#include "RiffEdit.h"

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

constexpr int kFrames = 600; // 40 s of 16-bit mono sound at 22050 Hz: about 1.7 MB

std::string soundFirstClip() {
    const clipwriter::ClipSettings settings{
        .width = 64, .height = 48, .frames = kFrames, .audio = true};
    QByteArray bytes = readFile(makeClip("sound-first-source.avi", settings));
    riff::moveSoundFirst(bytes);
    return writeFile("sound-first.avi", bytes);
}

} // namespace

TEST(EarlySound, SoundBeforeTheFirstPicture_isHeldOnlyUpToTheCap) {
    using namespace media::engine;
    const std::string path = soundFirstClip();
    const media::engine::AudioFormat format{48000, 2, media::engine::SampleFormat::S16};
    AudioBuffer buffer(format.bytesPerFrame(), format.rate, 0);
    PictureBounds bounds;
    bounds.set(QSize(64, 48));
    const Pipeline pipeline(path, std::chrono::seconds(5), bounds, &buffer, format);
    EXPECT_TRUE(pipeline.facts().hasSound);
    EXPECT_GT(pipeline.earlySoundBytes(), Pipeline::kEarlySoundBytes / 2)
        << "the sound before the picture is kept up to the cap";
    EXPECT_LE(pipeline.earlySoundBytes(), Pipeline::kEarlySoundBytes);
}

TEST(EarlySound, ClipWithAllItsSoundFirst_playsToItsFrameCount) {
    Stage stage;
    stage.player->setFileName(soundFirstClip());
    stage.player->Open();
    EXPECT_EQ(shownPatternIndex(*stage.player), 0);
    EXPECT_EQ(stage.playToRest(), kFrames);
}
