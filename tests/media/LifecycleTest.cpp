// Opening, closing and destroying in every state: the decode thread always ends, nothing
// piles up over a thousand cycles, and the component keeps out of sight.

#include "MediaFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

std::string clip(const std::string& name, int frames, clipwriter::VideoCodec codec, int width = 96,
                 int height = 64) {
    const clipwriter::ClipSettings settings{
        .width = width, .height = height, .frames = frames, .codec = codec, .audio = true};
    return makeClip(name, settings);
}

std::string shortClip() {
    return clip("life-short.avi", 20, clipwriter::VideoCodec::Mpeg4);
}
std::string otherClip() {
    return clip("life-other.avi", 33, clipwriter::VideoCodec::Mjpeg);
}
std::string longClip() {
    return clip("life-long.avi", 600, clipwriter::VideoCodec::Mpeg4);
}

// A hang guard, not a speed goal: stopping must never wait for the decoder to finish.
constexpr qint64 kPromptMs = 1000;

// AddressSanitizer keeps freed memory in quarantine, so resident size says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeaningful = false;
#else
constexpr bool kResidentSizeMeaningful = true;
#endif

} // namespace

TEST(Lifecycle, Open_closesTheClipOpenBefore) {
    Stage stage;
    const int threadsBefore = threadCount();
    stage.player->setFileName(shortClip());
    stage.player->Open();
    stage.player->Play();
    stage.clockToFrame(5, 15, 1);
    ASSERT_TRUE(waitFor(
        [&] { return stage.player->Position() == 5 && stage.player->engine().captionsRead(); }));
    EXPECT_EQ(threadCount(), threadsBefore + 1);

    stage.player->setFileName(otherClip());
    stage.player->Open();
    EXPECT_EQ(stage.player->Position(), 0);
    // The captions' reader is done once it has said what it found.
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().captionsRead(); }));
    EXPECT_EQ(threadCount(), threadsBefore + 1);
    // One video surface and the captions beneath it.
    EXPECT_EQ(stage.panel->findChildren<QWidget*>().size(), 2);
    EXPECT_EQ(stage.playToRest(), 33);
}

TEST(Lifecycle, Close_whilePlaying_stopsPromptly_andForgetsThePosition) {
    Stage stage;
    const int threadsBefore = threadCount();
    stage.player->setFileName(longClip());
    stage.player->Open();
    stage.player->Play();
    stage.clockToFrame(100, 15, 1);
    ASSERT_TRUE(waitFor([&] { return stage.player->Position() == 100; }));
    QElapsedTimer timer;
    timer.start();
    stage.player->Close();
    EXPECT_LT(timer.elapsed(), kPromptMs);
    EXPECT_EQ(stage.player->Position(), std::nullopt);
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_TRUE(stage.panel->findChildren<QWidget*>().isEmpty());
    stage.player->Play(); // nothing open: nothing happens
    EXPECT_EQ(stage.player->Position(), std::nullopt);
}

TEST(Lifecycle, Close_rightAfterOpen_whileTheDecoderIsStarting) {
    Stage stage;
    const int threadsBefore = threadCount();
    for (int i = 0; i < 50; ++i) {
        stage.player->setFileName(i % 2 ? longClip() : otherClip());
        stage.player->Open();
        if (i % 3 == 0)
            stage.player->Play();
        stage.player->Close();
        // On a loaded machine a decode thread still starting may outlast Close's short wait
        // and be left behind; it must then end by itself, soon.
        ASSERT_TRUE(waitFor([&] { return threadCount() == threadsBefore; }))
            << "cycle " << i << ": " << threadCount() << " threads, " << threadsBefore << " before";
    }
}

TEST(Lifecycle, Close_whilePausedWithAFullQueue_andAtTheEnd) {
    Stage stage;
    stage.player->setFileName(longClip());
    stage.player->Open();
    // Not playing: the decoder fills its queue and waits for room.
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().position() == 0; }));
    QElapsedTimer timer;
    timer.start();
    stage.player->Close();
    EXPECT_LT(timer.elapsed(), kPromptMs);

    stage.player->setFileName(shortClip());
    stage.player->Open();
    ASSERT_EQ(stage.playToRest(), 20);
    timer.restart();
    stage.player->Close();
    EXPECT_LT(timer.elapsed(), kPromptMs);
    EXPECT_EQ(stage.player->Position(), std::nullopt);
}

TEST(Lifecycle, Destroy_closesTheClip_evenWhenTheDisplayWentFirst) {
    const int threadsBefore = threadCount();
    {
        Stage stage;
        stage.player->setFileName(longClip());
        stage.player->Open();
        stage.player->Play();
        stage.clock->advance(1.0);
        delete stage.panel; // the video surface goes with it
        EXPECT_GE(stage.player->Position().value_or(-1), 0);
        delete stage.player;
        EXPECT_EQ(threadCount(), threadsBefore);
    }
    {
        Stage stage; // the form takes the player down with it
        stage.player->setFileName(longClip());
        stage.player->Open();
        stage.player->Play();
    }
    EXPECT_EQ(threadCount(), threadsBefore);
}

TEST(Lifecycle, PlayerWidget_isNeverShown_andHidingItStopsNothing) {
    Stage stage;
    stage.form.show();
    stage.player->show();
    EXPECT_FALSE(stage.player->isVisible());

    stage.player->setFileName(shortClip());
    stage.player->Open();
    QWidget* surface = stage.player->engine().surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isVisible());
    EXPECT_EQ(surface->parentWidget(), stage.panel);

    stage.player->hide();
    stage.player->Play();
    stage.clockToFrame(7, 15, 1);
    EXPECT_TRUE(waitFor([&] { return stage.player->Position() == 7; }));
    EXPECT_TRUE(surface->isVisible());

    stage.panel->hide(); // the display hidden: the video with it, the clip plays on
    EXPECT_FALSE(surface->isVisible());
    stage.clockToFrame(9, 15, 1);
    EXPECT_TRUE(waitFor([&] { return stage.player->Position() == 9; }));
    stage.panel->show();
    EXPECT_TRUE(surface->isVisible());
}

TEST(Lifecycle, ThousandOpens_leaveNoThreadsDescriptorsOrMemoryBehind) {
    Stage stage;
    const std::string clips[] = {shortClip(), otherClip()};
    auto cycle = [&](int i) {
        stage.player->setFileName(clips[i % 2]);
        stage.player->Open();
        stage.player->Play();
        stage.clock->advance(0.2);
        stage.player->Position();
        if (i % 4 == 0)
            stage.player->Close();
    };
    for (int i = 0; i < 50; ++i) // let allocator pools and caches settle
        cycle(i);
    stage.player->Close();
    const int threads = threadCount();
    const int descriptors = descriptorCount();
    const long rss = residentKiB();
    for (int i = 0; i < 1000; ++i)
        cycle(i);
    stage.player->Close();
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(descriptorCount(), descriptors);
    if (kResidentSizeMeaningful) {
        EXPECT_LT(residentKiB() - rss, 4 * 1024) << "resident memory grew by KiB";
    } else {
        RecordProperty("resident_memory", "not checked under AddressSanitizer");
    }
}
