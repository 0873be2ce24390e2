// Opening and closing clips with sound on a real sound server: the sound side's threads
// and connections come and go with the clips, so a kiosk that plays for days piles nothing
// up.

#include "MediaFixture.h"
#include "SoundServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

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
    // A sink is deleted a few seconds after its clip closes (AudioSink.cpp): what those
    // hold is counted once they are gone.
    waitFor([] { return false; }, 3500);
    const int threads = threadCount();
    const int descriptors = descriptorCount();
    for (int i = 0; i < 300; ++i)
        cycle();
    waitFor([&] { return threadCount() == threads && descriptorCount() == descriptors; }, 5000);
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(descriptorCount(), descriptors);
}
