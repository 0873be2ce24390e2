// The sound server's faults: killed in the middle of a clip (and restarted, or gone for
// good), frozen (there but answering nothing), or not there at all when the program
// starts. Whatever it does, the clip goes on by the steady clock and comes to rest at
// exactly its frame count, nothing the window calls waits for the server, and a server
// that is back is used by the next clip, and heard again in the clip that played through
// the fault, the kiosk's log saying once that the output was lost and once that it is
// back. (Qt 6.4's sound side tries to reconnect once, three seconds after it lost a
// server, and never after a first connection failed: a server restarted later, or started
// after the program, stays unused. The cases below restart it within that window.) Each
// case runs in a process of its own.

#include "FfmpegLoader.h"
#include "MediaFixture.h"
#include "SoundServer.h"
#include "SoundServerConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

using namespace mediatest;
using soundtest::SoundServer;

namespace {

// A steady tone at about -10 dBFS has an RMS near 0.2 on the monitor; a silent sink 0.
constexpr double kHeard = 0.05;

// A clip of a steady tone, long enough to play through a fault and be heard after it.
std::string toneClip() {
    clipwriter::ClipSettings settings{.width = 160, .height = 120, .fpsNum = 10, .frames = 900};
    settings.sound = [](std::int16_t* samples, int count, long long first) {
        for (int i = 0; i < count; ++i)
            samples[i] = static_cast<std::int16_t>(
                0.3 * 32767 *
                std::sin(2 * std::numbers::pi * 440.0 * double(first + i) /
                         clipwriter::kAudioSampleRate));
    };
    return makeClip("fault-tone.avi", settings);
}

int occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// What happens to the server while a clip plays through it, and how it comes back.
struct ThroughFault {
    const char* name;
    void (*fault)(SoundServer&);
    bool (*recover)(SoundServer&, std::string& why);
};

const ThroughFault kThroughFaults[] = {
    {"Frozen", [](SoundServer& server) { server.freeze(); },
     [](SoundServer& server, std::string&) {
         server.thaw();
         return true;
     }},
    {"Restarted", [](SoundServer& server) { server.kill(); },
     [](SoundServer& server, std::string& why) { return server.start(why); }},
};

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

TEST_F(SoundFault, ServerKilled_QtLetsItsConnectionGoUnderTheLoopsLock) {
    REQUIRE_SOUND_SERVER();
    // Qt's calls that end a connection are bound to the program's, which take the lock.
    ASSERT_TRUE(media::engine::soundServerConnectionGuarded());
    const int before = media::engine::soundServerCallsLockedForTests();
    play(makeClip("fault-let-go.avi", soundClip(40)));
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }));
    SoundServer::shared().kill();
    // Qt disconnects and releases the lost connection on the audio thread, not the loop's.
    EXPECT_TRUE(waitFor([&] {
        return media::engine::soundServerCallsLockedForTests() >= before + 2;
    })) << "the lost connection was let go without its loop's lock";
    EXPECT_EQ(rest(), 40);
}

TEST_F(SoundFault, ServerRestarted_QtConnectsOnTheNextTry_notOnItsOwnTimer) {
    REQUIRE_SOUND_SERVER();
    play(toneClip());
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }));
    const int before = media::engine::soundServerReconnectsForTests();
    SoundServer::shared().kill();
    ASSERT_TRUE(waitFor([&] { return !stage.player->engine().soundOnDevice(); }));
    std::string why;
    ASSERT_TRUE(SoundServer::shared().start(why)) << why;
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }, 30000))
        << "the clip never played on the device again";
    // Qt's own try, three seconds after the loss, was taken over by a try of the clip's.
    EXPECT_GT(media::engine::soundServerReconnectsForTests(), before);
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

namespace {

class ClipThroughFault : public SoundFault, public ::testing::WithParamInterface<ThroughFault> {};

} // namespace

TEST_P(ClipThroughFault, PicturesGoOn_andItsSoundIsHeardAgainOnceTheServerAnswers) {
    REQUIRE_SOUND_SERVER();
    testing::internal::CaptureStderr(); // the kiosk's log
    play(toneClip());
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }));

    GetParam().fault(SoundServer::shared());
    // The clock lets the device go and the pictures move on by the steady clock.
    ASSERT_TRUE(waitFor([&] { return !stage.player->engine().soundOnDevice(); }))
        << "the clock still follows a server that does not answer";
    const std::int64_t atLoss = stage.player->Position().value_or(-1);
    EXPECT_TRUE(waitFor([&] { return stage.player->Position().value_or(-1) >= atLoss + 10; }))
        << "the pictures stood still while the server did not answer";

    std::string why;
    ASSERT_TRUE(GetParam().recover(SoundServer::shared(), why)) << why;
    // A failure guard only: bench/soundstall measures how soon.
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }, 30000))
        << "the clip never played on the device again";
    // A restarted server's fresh sink can hold a new stream's first samples for a while
    // (and the device buffers 0.4 s): heard again is waited for, half a second at a time.
    std::optional<double> level;
    EXPECT_TRUE(waitFor(
        [&] {
            level = soundtest::recordRms(500, why);
            return level && *level > kHeard;
        },
        10000))
        << "the clip is on the device again but not heard: "
        << (level ? std::to_string(*level) : why);
    EXPECT_TRUE(stage.player->engine().isPlaying());
    EXPECT_FALSE(stage.player->engine().atEnd()) << "the clip was too short for the check";

    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(log, "sound: the output stopped answering; clips play on silently"), 1)
        << log;
    EXPECT_EQ(occurrences(log, "sound: the output is back"), 1) << log;
}

INSTANTIATE_TEST_SUITE_P(Faults, ClipThroughFault, ::testing::ValuesIn(kThroughFaults),
                         [](const auto& info) { return std::string(info.param.name); });
