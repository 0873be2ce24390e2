// The pane in the program's first moments, while FFmpeg is still loading: FileName and Run
// must not wait for it, the clip opens (and plays, if Run came) once it is in, a control
// gone by then is left alone, and a load that fails is said in the pane. Each test needs a process
// that has not loaded FFmpeg yet, so CTest runs them one per process.

#include "FfmpegLoader.h"
#include "MovieFixture.h"
#include "Wait.h"

#include <gtest/gtest.h>

namespace movietest {
namespace {

constexpr int kFrames = 12;

class MovieBeforeFfmpeg : public MovieTest {
protected:
    void SetUp() override {
        loadFfmpegFirst = false;
        MovieTest::SetUp();
        clip = makeClip(QStringLiteral("loading.avi"), smallClip(kFrames));
        ASSERT_FALSE(media::engine::ffmpegReady()) << "run each test in a process of its own";
    }

    QString clip;
};

TEST_F(MovieBeforeFfmpeg, FileName_returnsAtOnce_andOpensOnceFfmpegIsIn) {
    pane->setFileName(clip);
    EXPECT_EQ(control().position(), std::nullopt) << "nothing is open before FFmpeg is in";
    EXPECT_EQ(control().message(), QString()) << "waiting is not a failure";

    ASSERT_TRUE(waitUntil([&] { return control().position() == 0; }));
    EXPECT_TRUE(media::engine::ffmpegReady());
    advanceFrames(5);
    EXPECT_EQ(control().position(), 0) << "nothing plays without Run";
    EXPECT_FALSE(control().isPlaying());
}

TEST_F(MovieBeforeFfmpeg, Run_whileLoading_playsTheClipOnceOpen) {
    pane->setFileName(clip);
    pane->Run();
    EXPECT_FALSE(control().isPlaying());

    ASSERT_TRUE(waitUntil([&] { return control().isPlaying(); }));
    advanceFrames(5);
    EXPECT_TRUE(positionReaches(5));
    EXPECT_EQ(playToRest(), kFrames);
}

TEST_F(MovieBeforeFfmpeg, Stop_whileLoading_leavesTheClipAtItsFirstFramePaused) {
    pane->setFileName(clip);
    pane->Run();
    pane->Stop();

    ASSERT_TRUE(waitUntil([&] { return control().position() == 0; }));
    advanceFrames(5);
    // A clip started by mistake stands on a later picture once the decoder has queued
    // what it can, which it has when it waits for room.
    ASSERT_TRUE(waitUntil([&] { return control().engine().decoderIdle(); }));
    EXPECT_EQ(control().position(), 0);
    EXPECT_FALSE(control().isPlaying());
}

TEST_F(MovieBeforeFfmpeg, ControlDestroyedWhileLoading_isLeftAlone) {
    pane->setFileName(clip);
    pane->Run();
    // Told of the load after the control, then two turns of the event loop more: the
    // control's call, queued when the news of the load is delivered, would have run by
    // then, whether the load was still under way here or had already sent its news.
    QObject later;
    bool laterTold = false;
    media::engine::whenFfmpegReady(&later, [&] {
        QMetaObject::invokeMethod(
            &later,
            [&] {
                QMetaObject::invokeMethod(
                    &later, [&] { laterTold = true; }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    });
    form.reset();

    ASSERT_TRUE(waitUntil([&] { return laterTold; }));
    EXPECT_TRUE(media::engine::ffmpegReady());

    // A control made afterwards opens at once, as FFmpeg is in.
    MovieTest::SetUp();
    pane->setFileName(clip);
    EXPECT_EQ(control().position(), 0);
}

TEST_F(MovieBeforeFfmpeg, FailedLoad_saysWhyInThePane_andAFileNameLaterTriesAgain) {
    media::engine::setFfmpegUtilLibraryForTests("libvestora-no-such-library.so.0");
    pane->setFileName(clip);
    pane->Run();

    ASSERT_TRUE(waitUntil([&] { return !control().message().isEmpty(); }));
    EXPECT_TRUE(control().message().startsWith(
        QStringLiteral("Cannot play loading.avi: Cannot load FFmpeg's "
                       "libvestora-no-such-library.so.0")))
        << control().message().toStdString();
    EXPECT_FALSE(control().isPlaying());
    EXPECT_FALSE(media::engine::ffmpegReady());

    // The libraries turn up: the next FileName loads them where it stands and opens.
    media::engine::setFfmpegUtilLibraryForTests(nullptr);
    pane->setFileName(clip);
    EXPECT_EQ(control().message(), QString());
    EXPECT_EQ(control().position(), 0);
}

} // namespace
} // namespace movietest
