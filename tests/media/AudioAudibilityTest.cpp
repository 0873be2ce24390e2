// Who is to be heard, decided without any sound server (the decision is the player's and
// the engine's; tests/sound measures what a server then plays): the window's clip while
// its display is shown and not after Back, the next clip again at once, and the side
// pane only while the window's clip is not heard.

#include "FfmpegLoader.h"
#include "MediaFixture.h"
#include "MovieControl.h"

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

std::string soundClip() {
    const clipwriter::ClipSettings settings{.width = 64, .height = 48, .fpsNum = 10, .frames = 100};
    return makeClip("audible.avi", settings);
}

class Audible : public ::testing::Test {
protected:
    void SetUp() override {
        media::engine::loadFfmpeg();
        stage.player->setClock(nullptr); // sound goes to an output (heard or not)
    }
    void playPanel() {
        stage.player->setFileName(soundClip());
        stage.player->Open();
        stage.player->Play();
    }
    Stage stage;
};

} // namespace

TEST_F(Audible, PanelClip_heardWhileItsDisplayIsShown_notAfterBack_andTheNextIsHeard) {
    playPanel();
    ASSERT_TRUE(stage.player->engine().hasSound());
    EXPECT_TRUE(stage.player->engine().isHeard());
    stage.panel->hide();
    EXPECT_FALSE(stage.player->engine().isHeard());
    EXPECT_TRUE(stage.player->engine().isPlaying()); // plays on, unseen
    stage.panel->show();
    playPanel();
    EXPECT_TRUE(stage.player->engine().isHeard());
}

TEST_F(Audible, Pane_silentWhileThePanelIsHeard_heardOnceThePanelIsLeftOrEnds) {
    media::MovieControl pane(&stage.form);
    pane.put_FileName(QString::fromStdString(soundClip()).toStdU16String());
    pane.Run();
    EXPECT_TRUE(pane.engine().isHeard());
    playPanel();
    EXPECT_FALSE(pane.engine().isHeard());
    stage.panel->hide();
    EXPECT_TRUE(pane.engine().isHeard());
    stage.panel->show();
    EXPECT_FALSE(pane.engine().isHeard());
    stage.player->Close();
    EXPECT_TRUE(pane.engine().isHeard());
}
