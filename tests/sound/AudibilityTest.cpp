// What is heard, recorded from the null sink's monitor and measured with sox: a clip in
// view is heard; after Back (its panel hidden) it plays on unseen but is silent once the
// server has let its stream go, and the next clip is heard at full volume; while the
// panel's clip has sound the side pane is silent, and it is heard again once the panel is
// left or its clip ends; the pane's mute button silences it; nothing playing, nothing
// heard; the process's sound level changes what a playing clip is heard at, by its gain.
// Thresholds tell silence from a tone, never time.

#include "Engine.h"
#include "FfmpegLoader.h"
#include "MediaFixture.h"
#include "MovieBarButton.h"
#include "MovieControl.h"
#include "MovieControlBar.h"
#include "SoundServer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace mediatest;

namespace {

// A steady tone at about -10 dBFS has an RMS near 0.2; a silent sink gives 0.
constexpr double kSilent = 0.005;
constexpr double kHeard = 0.05;

clipwriter::ClipSettings toneClip(int frames, double amplitude) {
    clipwriter::ClipSettings settings{.width = 160, .height = 120, .fpsNum = 10, .frames = frames};
    settings.sound = [amplitude](std::int16_t* samples, int count, long long first) {
        for (int i = 0; i < count; ++i)
            samples[i] = static_cast<std::int16_t>(
                amplitude * 32767 *
                std::sin(2 * std::numbers::pi * 440.0 * double(first + i) /
                         clipwriter::kAudioSampleRate));
    };
    return settings;
}

std::string longTone() {
    return makeClip("tone-long.avi", toneClip(150, 0.3));
}
std::string longSilence() {
    return makeClip("silence-long.avi", toneClip(150, 0.0));
}
std::string shortSilence() {
    return makeClip("silence-short.avi", toneClip(20, 0.0));
}

class Audibility : public ::testing::Test {
protected:
    void SetUp() override {
        media::engine::loadFfmpeg();
        stage.player->setClock(nullptr);
    }

    // Opens and plays `path` on the panel's player; true once its sound is on the device.
    bool playPanel(const std::string& path) {
        stage.player->setFileName(path);
        stage.player->Open();
        stage.player->Play();
        return waitFor([&] { return stage.player->engine().soundOnDevice(); });
    }

    // A side pane like the window's, playing `path`; true once it plays on the device
    // (or, with `expectHeard` false, once it plays at all).
    media::MovieControl& startPane(const std::string& path) {
        pane = std::make_unique<media::MovieControl>(&stage.form);
        pane->put_FileName(QString::fromStdString(path).toStdU16String());
        pane->Run();
        return *pane;
    }

    double rms(int milliseconds = 1000) {
        std::string why;
        const auto value = soundtest::recordRms(milliseconds, why);
        if (!value)
            ADD_FAILURE() << why;
        return value.value_or(-1.0);
    }

    Stage stage;
    std::unique_ptr<media::MovieControl> pane;
};

} // namespace

TEST_F(Audibility, NothingPlaying_nothingHeard) {
    REQUIRE_SOUND_SERVER();
    EXPECT_LT(rms(), kSilent);
}

TEST_F(Audibility, ClipInView_isHeard) {
    REQUIRE_SOUND_SERVER();
    ASSERT_TRUE(playPanel(longTone()));
    EXPECT_GT(rms(), kHeard);
}

TEST_F(Audibility, AfterBack_clipPlaysOnSilent_andTheNextIsHeard) {
    REQUIRE_SOUND_SERVER();
    ASSERT_TRUE(playPanel(longTone()));
    ASSERT_GT(rms(500), kHeard);

    stage.panel->hide(); // what Back does to the panel
    ASSERT_TRUE(waitFor([] { return soundtest::streamsPlaying() == 0; }))
        << "the server still plays the clip's stream";
    // Recorded while the clip moves on: its sound would be there if it were let through.
    const std::int64_t atBack = stage.player->Position().value_or(-1);
    EXPECT_LT(rms(), kSilent);
    // Played on unseen: neither stopped nor closed, its position still moving.
    EXPECT_TRUE(stage.player->engine().isPlaying());
    EXPECT_GT(stage.player->Position().value_or(-1), atBack);

    stage.panel->show();
    ASSERT_TRUE(playPanel(longTone()));
    EXPECT_GT(rms(), kHeard);
}

TEST_F(Audibility, PaneAndPanel_onlyThePanelIsHeard_thePaneAgainOnceItIsLeft) {
    REQUIRE_SOUND_SERVER();
    startPane(longTone());
    ASSERT_TRUE(waitFor([&] { return pane->engine().soundOnDevice(); }));
    EXPECT_GT(rms(500), kHeard);

    ASSERT_TRUE(playPanel(longSilence())); // a clip with sound, all of it silence
    EXPECT_FALSE(pane->engine().isHeard());
    EXPECT_LT(rms(), kSilent);

    stage.panel->hide();
    ASSERT_TRUE(waitFor([&] { return pane->engine().soundOnDevice(); }));
    EXPECT_GT(rms(), kHeard);
}

TEST_F(Audibility, PanelClipEnds_thePaneIsHeardAgain) {
    REQUIRE_SOUND_SERVER();
    startPane(longTone());
    ASSERT_TRUE(playPanel(shortSilence()));
    EXPECT_FALSE(pane->engine().isHeard());
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().atEnd(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return pane->engine().soundOnDevice(); }));
    EXPECT_GT(rms(), kHeard);
}

TEST_F(Audibility, PaneMuteButton_silencesThePane_andUnmutes) {
    REQUIRE_SOUND_SERVER();
    startPane(longTone());
    ASSERT_TRUE(waitFor([&] { return pane->engine().soundOnDevice(); }));
    QTest::mouseClick(pane->controlBar()->muteButton(), Qt::LeftButton);
    EXPECT_TRUE(pane->isMuted());
    EXPECT_EQ(pane->controlBar()->muteButton()->glyph(), media::MovieBarButton::Glyph::Muted);
    ASSERT_TRUE(waitFor([] { return soundtest::streamsPlaying() == 0; }))
        << "the server still plays the pane's stream";
    // Recorded while the pane's clip moves on: its sound would be there if it were let
    // through.
    const std::int64_t atMute = pane->position().value_or(-1);
    EXPECT_LT(rms(), kSilent);
    EXPECT_TRUE(pane->isPlaying());
    EXPECT_GT(pane->position().value_or(-1), atMute);

    QTest::mouseClick(pane->controlBar()->muteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pane->engine().soundOnDevice(); }));
    EXPECT_GT(rms(), kHeard);
}

// The visitor's level, set while a clip plays: a tone at 0.3 is heard at the level's gain,
// above the clip's own level too (the limiter leaves it alone), and back at its own level.
TEST_F(Audibility, SoundLevel_isHeardAsItsGain_whileAClipPlays) {
    REQUIRE_SOUND_SERVER();
    ASSERT_TRUE(playPanel(longTone()));
    const double own = rms();
    ASSERT_GT(own, kHeard);
    struct Step {
        double decibels;
        double ratio;
    };
    for (const Step step : {Step{-6, 0.501}, Step{6, 1.995}, Step{-18, 0.126}, Step{0, 1.0}}) {
        SCOPED_TRACE(step.decibels);
        media::engine::setSoundLevel(step.decibels);
        // What the device already holds plays out first: the level is waited for.
        double heard = 0;
        EXPECT_TRUE(waitFor(
            [&] {
                heard = rms(500);
                return std::abs(heard / own - step.ratio) < step.ratio / 10;
            },
            8000))
            << "heard " << heard / own << " of the clip's own level";
    }
    media::engine::setSoundLevel(0);
}
