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
    for (int i = 0; i < 20; ++i) // the sound system's own threads and connections settle
        cycle();
    const int threads = threadCount();
    const int descriptors = descriptorCount();
    for (int i = 0; i < 300; ++i)
        cycle();
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(descriptorCount(), descriptors);
}
