// The sound server's faults: killed in the middle of a clip (and restarted, or gone for
// good), frozen (there but answering nothing), or not there at all when the program
// starts. Whatever it does, the clip goes on by the steady clock and comes to rest at
// exactly its frame count, nothing the window calls waits for the server, and a server
// that is back is used by the next clip. (Qt 6.4's sound side tries to reconnect once,
// three seconds after it lost a server, and never after a first connection failed: a
// server restarted later, or started after the program, stays unused. The cases below
// restart it within that window.) Each case runs in a process of its own.

#include "FfmpegLoader.h"
#include "MediaFixture.h"
#include "SoundServer.h"

#include <gtest/gtest.h>

using namespace mediatest;
using soundtest::SoundServer;

namespace {

clipwriter::ClipSettings soundClip(int frames) {
    return clipwriter::ClipSettings{.width = 160, .height = 120, .fpsNum = 10, .frames = frames};
}

class SoundFault : public ::testing::Test {
protected:
    void SetUp() override {
        media::engine::loadFfmpeg();
        stage.player->setClock(nullptr);
    }

    void play(const std::string& path) {
        stage.player->setFileName(path);
        stage.player->Open();
        stage.player->Play();
    }

    // Plays to rest; the position there.
    std::optional<std::int64_t> rest() {
        if (!waitFor([&] { return stage.player->engine().atEnd(); }, 60000))
            return std::nullopt;
        return stage.player->Position();
    }

    // Clips are opened one after the other until one plays on the device (Qt's sound side
    // reconnects to a server that came back in its own time).
    bool nextClipsReachTheDevice(const std::string& path) {
        return waitFor(
            [&] {
                play(path);
                return waitFor([&] { return stage.player->engine().soundOnDevice(); }, 2000);
            },
            60000);
    }

    Stage stage;
};

} // namespace

TEST_F(SoundFault, ServerKilledMidClip_clipRestsAtItsFrameCount_andTheNextUsesTheServerAgain) {
    REQUIRE_SOUND_SERVER();
    const std::string clip = makeClip("fault-killed.avi", soundClip(40));
    play(clip);
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }));
    SoundServer::shared().kill();
    std::string why;
    ASSERT_TRUE(SoundServer::shared().start(why)) << why; // back at once, as a restarted service
    EXPECT_EQ(rest(), 40);
    EXPECT_TRUE(nextClipsReachTheDevice(clip));
    EXPECT_EQ(rest(), 40);
}

TEST_F(SoundFault, ServerKilledForGood_clipsGoOnRestingAtTheirFrameCount) {
    REQUIRE_SOUND_SERVER();
    const std::string clip = makeClip("fault-gone.avi", soundClip(30));
    play(clip);
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }));
    SoundServer::shared().kill();
    EXPECT_EQ(rest(), 30);
    play(clip);
    EXPECT_EQ(rest(), 30);
    EXPECT_FALSE(stage.player->engine().soundOnDevice());
}

TEST_F(SoundFault, ServerFrozen_clipRestsAtItsFrameCount_andTheNextUsesItOnceThawed) {
    REQUIRE_SOUND_SERVER();
    const std::string clip = makeClip("fault-frozen.avi", soundClip(30));
    play(clip); // the server answers: Qt's sound side is connected
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }));
    stage.player->Close();

    SoundServer::shared().freeze();
    play(clip);
    EXPECT_EQ(rest(), 30);
    SoundServer::shared().thaw();
    EXPECT_TRUE(nextClipsReachTheDevice(clip));
    EXPECT_EQ(rest(), 30);
}

TEST_F(SoundFault, ServerNotYetThere_clipsRestAtTheirFrameCount_andTheNextUsesItOnceUp) {
    // The server's address is set, as a kiosk's session has it, but nothing answers there
    // yet: Qt's sound side finds nothing to connect to.
    SoundServer& server = SoundServer::shared();
    server.kill();
    const std::string clip = makeClip("fault-absent.avi", soundClip(30));
    for (int i = 0; i < 2; ++i) {
        play(clip);
        EXPECT_TRUE(stage.player->engine().hasSound());
        EXPECT_EQ(rest(), 30);
        EXPECT_FALSE(stage.player->engine().soundOnDevice());
    }
    REQUIRE_SOUND_SERVER(); // starts it now
    EXPECT_TRUE(nextClipsReachTheDevice(clip));
    EXPECT_EQ(rest(), 30);
}
