// A decode thread that does not stop when its clip is closed (stuck inside a library) holds
// up neither the close nor the end of the process: the close returns and leaves it behind,
// it lets go of what it used once it ends, and a process ending while it still runs ends
// at once with the status it was told (0, as after Close, unless told otherwise).

#include "DecodeThread.h"
#include "MediaFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

std::string clip() {
    const clipwriter::ClipSettings settings{
        .width = 96, .height = 64, .frames = 30, .codec = clipwriter::VideoCodec::Mpeg4};
    return makeClip("stuck-decode.avi", settings);
}

// Releases the hold however the test ends.
struct Held {
    Held() { media::engine::holdDecodeThreadsForTests(true); }
    ~Held() { media::engine::holdDecodeThreadsForTests(false); }
};

} // namespace

TEST(StuckDecode, Close_returns_andTheThreadLeftBehindEndsWhenItCan) {
    QWidget parent;
    parent.resize(322, 242);
    const int before = media::engine::decodeThreadsLeftRunning();
    {
        Held held;
        // On a test clock: the sound thread is not ThreadSanitizer's to watch (README).
        auto playback = std::make_unique<media::engine::Playback>(
            std::make_shared<media::engine::ManualClock>());
        playback->open(clip(), &parent);
        playback->play();
        ASSERT_TRUE(waitFor([] { return media::engine::decodeThreadsHeldForTests() == 1; }));
        playback.reset(); // returns, with the thread still held
        EXPECT_EQ(media::engine::decodeThreadsLeftRunning(), before + 1);
    }
    // Let go, it finds its clip stopped, ends and frees the pipeline, queue and buffer it
    // kept (the sanitizers check that nothing else it touches has gone).
    EXPECT_TRUE(waitFor([&] { return media::engine::decodeThreadsLeftRunning() == before; }));
    EXPECT_EQ(media::engine::decodeThreadsHeldForTests(), 0);
}

class StuckDecodeAtTheEnd : public ::testing::TestWithParam<int> {};

TEST_P(StuckDecodeAtTheEnd, ProcessEndsAtOnce_withTheStatusItWasTold) {
    QProcess child;
    child.setProgram(QStringLiteral(VESTORA_STUCK_DECODE_CHILD));
    child.setArguments({QString::fromStdString(clip()), QString::number(GetParam())});
    child.start();
    ASSERT_TRUE(child.waitForStarted());
    // The bound only keeps a broken build from hanging the run: the child ends by itself.
    const bool ended = child.waitForFinished(120000);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the child still runs; it said: " << out.toStdString()
                       << err.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(child.exitCode(), GetParam()) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("closed, 1 left running"))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("vestora: a clip's decoding did not stop")))
        << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Statuses, StuckDecodeAtTheEnd, ::testing::Values(0, 3),
                         [](const auto& info) { return "Status" + std::to_string(info.param); });
