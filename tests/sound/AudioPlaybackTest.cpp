// On a real sound server (the tests' own, with a null sink): clips with sound play on the
// device's clock and come to rest at exactly their frame count, whatever their sound:
// 16-bit PCM, ADPCM, 8-bit, sound that ends before the video; a clip like the demo
// collection's too.

#include "MediaFixture.h"
#include "SoundServer.h"
#include "Spawn.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

struct SoundCase {
    const char* name;
    std::string (*path)(std::string& why); // "" with `why` when the clip cannot be had
    std::int64_t frames;
};

clipwriter::ClipSettings smallSoundClip(int frames) {
    return clipwriter::ClipSettings{
        .width = 160, .height = 120, .fpsNum = 20, .frames = frames, .audio = true};
}

std::string pcmClip(std::string&) {
    return makeClip("device-clock.avi", smallSoundClip(40));
}

std::string demoLikeClip(std::string&) {
    clipwriter::ClipSettings settings; // the demo collection's: MPEG-4, 640x480, 15 fps, PCM
    settings.frames = 30;
    return makeClip("demo-like.avi", settings);
}

// The same pictures with the sound in Microsoft ADPCM, made by ffmpeg.
std::string adpcmClip(std::string& why) {
    const std::string source = makeClip("adpcm-source.avi", smallSoundClip(36));
    const std::string target = scratchDir() + "/adpcm.avi";
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        why = "ffmpeg is not installed (scripts/deps)";
        return {};
    }
    const auto ffmpeg = testsupport::runToEnd(
        {"ffmpeg", "-v", "error", "-y", "-i", source, "-c:v", "copy", "-c:a", "adpcm_ms", target},
        60000);
    if (!ffmpeg || ffmpeg->exitCode != 0) {
        why = "ffmpeg could not write the ADPCM clip: " +
              (ffmpeg ? ffmpeg->output : "it did not end in time");
        return {};
    }
    return target;
}

std::string sharedClip(const char* name, std::string& why) {
    std::string path = realClip(name);
    if (path.empty())
        why = "the shared real clips are not here (VESTORA_SHARED)";
    return path;
}

const SoundCase kSoundCases[] = {
    {"Written_pcm16", pcmClip, 40},
    {"Written_adpcm", adpcmClip, 36},
    {"DemoLike_mpeg4", demoLikeClip, 30},
    {"Real_soundEndsEarly",
     [](std::string& why) { return sharedClip("cram8-3dmm-cntdwn5.avi", why); }, 21},
    {"Real_unsigned8bit", [](std::string& why) { return sharedClip("cram8-3dmm-idea4.avi", why); },
     30},
};

class DeviceClock : public ::testing::TestWithParam<SoundCase> {};

} // namespace

TEST_P(DeviceClock, Play_followsTheDevice_toExactlyTheFrameCount) {
    REQUIRE_SOUND_SERVER();
    const SoundCase& c = GetParam();
    std::string why;
    const std::string path = c.path(why);
    if (path.empty()) {
        if (soundtest::inCi())
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    Stage stage;
    stage.player->setClock(nullptr); // the usual choice: the device's clock when there is sound
    stage.player->setFileName(path);
    stage.player->Open();
    ASSERT_TRUE(stage.player->engine().hasSound());
    stage.player->Play();
    std::int64_t last = 0;
    bool onDevice = false;
    const bool rested = waitFor(
        [&] {
            const std::int64_t now = stage.player->Position().value_or(-1);
            EXPECT_GE(now, last) << "the position went back";
            last = now;
            onDevice = onDevice || stage.player->engine().soundOnDevice();
            return stage.player->engine().atEnd();
        },
        60000);
    ASSERT_TRUE(rested);
    EXPECT_TRUE(onDevice) << "the clip never played on the sound device's clock";
    EXPECT_EQ(stage.player->Position(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Sound, DeviceClock, ::testing::ValuesIn(kSoundCases),
                         [](const auto& info) { return std::string(info.param.name); });
