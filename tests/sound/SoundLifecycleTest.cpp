// Opening and closing clips with sound on a real sound server: the sound side's threads
// and connections come and go with the clips, so a kiosk that plays for days piles nothing
// up; the sinks are kept and used again, one for the clips' one format. A call from the
// sound side into a sink whose clip was closed, left unseen or followed by the next one
// finds the sink and what it reads still there, however late it comes (run under the
// address and thread sanitizers too).

#include "AudioSink.h"
#include "MediaFixture.h"
#include "SoundServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace mediatest;

TEST(SoundLifecycle, RepeatedOpens_leaveNoThreadsOrDescriptorsBehind) {
    REQUIRE_SOUND_SERVER();
    const clipwriter::ClipSettings settings{.width = 96, .height = 64, .frames = 20, .audio = true};
    Stage stage;
    stage.player->setClock(nullptr); // the device's clock and sound
    stage.player->setFileName(makeClip("lifecycle-sound.avi", settings));
    stage.player->Open();
    ASSERT_TRUE(stage.player->engine().hasSound()) << "the server is up but the clip is silent";
    auto cycle = [&] {
        stage.player->Open();
        stage.player->Play();
        QCoreApplication::processEvents();
        stage.player->Close();
    };
    // The sound system's own threads and connection come with the first sink the device
    // really plays; a quick cycle may close before the audio thread gets that far, so one
    // clip plays on the device first.
    stage.player->Play();
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }))
        << "the clip never played on the device";
    stage.player->Close();
    for (int i = 0; i < 20; ++i)
        cycle();
    // Counted once the audio thread has carried out every close: each sink stopped and
    // back in the pool.
    ASSERT_TRUE(waitFor([] { return media::engine::soundSinksPlaying() == 0; }));
    const int threads = threadCount();
    const int descriptors = descriptorCount();
    for (int i = 0; i < 300; ++i)
        cycle();
    ASSERT_TRUE(waitFor([] { return media::engine::soundSinksPlaying() == 0; }));
    // The server lets go of a closed stream's connection in its own time.
    waitFor([&] { return threadCount() == threads && descriptorCount() == descriptors; }, 5000);
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(descriptorCount(), descriptors);
    EXPECT_EQ(media::engine::soundSinksKept(), 1) << "a sink was made where one could be reused";
}

namespace {

struct LateCase {
    const char* name;
    // What lets go of the sink the clip played on.
    std::function<void(Stage&, const std::string& next)> letGo;
};

class LateSinkCallback : public ::testing::TestWithParam<LateCase> {};

// The bytes a call from the sound side into `sink`, made now, pulls; nothing if it never
// came back.
std::optional<long long> callLate(media::engine::SoundSinkHandle sink) {
    auto pulled = std::make_shared<std::atomic<long long>>(-1);
    media::engine::callSoundSinkLateForTests(sink, [pulled](long long bytes) { *pulled = bytes; });
    if (!waitFor([&] { return *pulled >= 0; }))
        return std::nullopt;
    return pulled->load();
}

} // namespace

TEST_P(LateSinkCallback, TouchesNothingFreed) {
    REQUIRE_SOUND_SERVER();
    const clipwriter::ClipSettings settings{
        .width = 96, .height = 64, .frames = 150, .audio = true};
    const std::string first = makeClip("late-first.avi", settings);
    const std::string next = makeClip("late-next.avi", settings);
    Stage stage;
    stage.player->setClock(nullptr);
    stage.player->setFileName(first);
    stage.player->Open();
    stage.player->Play();
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }))
        << "the clip never played on the device";
    const media::engine::SoundSinkHandle sink = media::engine::lastStartedSoundSinkForTests();
    ASSERT_NE(sink, nullptr);
    const std::optional<long long> playing = callLate(sink);
    ASSERT_TRUE(playing) << "the call never reached the audio thread";
    EXPECT_GT(*playing, 0) << "a playing sink's pull found nothing to read";

    GetParam().letGo(stage, next);
    ASSERT_TRUE(waitFor([] { return media::engine::soundSinksPlaying() == 0; }))
        << "the sink was never let go";
    const std::optional<long long> late = callLate(sink);
    ASSERT_TRUE(late) << "the call never reached the audio thread";
    EXPECT_EQ(*late, 0) << "a stopped sink still reads its old clip's sound";
}

INSTANTIATE_TEST_SUITE_P(
    SoundLifecycle, LateSinkCallback,
    ::testing::Values(
        LateCase{"AfterClose", [](Stage& stage, const std::string&) { stage.player->Close(); }},
        // What Back does to the panel: the clip plays on, unheard.
        LateCase{"AfterBack", [](Stage& stage, const std::string&) { stage.panel->hide(); }},
        LateCase{"AfterTheNextClipOpens",
                 [](Stage& stage, const std::string& next) {
                     stage.player->setFileName(next);
                     stage.player->Open();
                 }}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// Each clip plays on the sink the one before played on, started again at once.
TEST(SoundLifecycle, TheNextClip_playsOnTheDevice_rightAfterTheLast) {
    REQUIRE_SOUND_SERVER();
    const clipwriter::ClipSettings settings{
        .width = 96, .height = 64, .frames = 150, .audio = true};
    Stage stage;
    stage.player->setClock(nullptr);
    for (const char* name : {"next-a.avi", "next-b.avi", "next-c.avi", "next-d.avi"}) {
        SCOPED_TRACE(name);
        stage.player->setFileName(makeClip(name, settings));
        stage.player->Open();
        stage.player->Play();
        ASSERT_TRUE(waitFor([&] { return stage.player->engine().soundOnDevice(); }))
            << "the clip never played on the device";
    }
}
