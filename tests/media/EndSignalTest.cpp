// The end of a clip may be answered with Close or Open, and asking where the clip stands
// changes nothing: no picture put up, no signal sent from inside the question.

#include "MediaFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

std::string silentClip(const std::string& name, int frames) {
    const clipwriter::ClipSettings settings{
        .width = 64, .height = 48, .frames = frames, .audio = false};
    return makeClip(name, settings);
}

enum class Answer { Close, ReopenSame, OpenOther };

struct AnswerCase {
    const char* name;
    Answer answer;
};

const AnswerCase kAnswers[] = {
    {"Close", Answer::Close},
    {"ReopenSame", Answer::ReopenSame},
    {"OpenOther", Answer::OpenOther},
};

class EndAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Waits for the decode thread without running the event loop, so nothing the presenter
// could do is done meanwhile.
bool frameCountKnown(media::engine::Playback& engine) {
    QDeadlineTimer deadline(10000);
    while (!engine.frameCount()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

// The receiver destroys what sent the signal (the clip's presenter and its session): it
// must have been sent once the engine no longer needed them.
TEST_P(EndAnswers, Finished_mayBeAnsweredWithCloseOrOpen) {
    const Answer answer = GetParam().answer;
    const std::string first = silentClip("end-first.avi", 8);
    const std::string other = silentClip("end-other.avi", 5);
    Stage stage;
    stage.player->setFileName(first);
    stage.player->Open();
    int finished = 0;
    QObject::connect(&stage.player->engine(), &media::engine::Playback::finished, [&] {
        if (++finished > 1)
            return;
        switch (answer) {
        case Answer::Close:
            stage.player->Close();
            break;
        case Answer::ReopenSame:
            stage.player->Open();
            break;
        case Answer::OpenOther:
            stage.player->setFileName(other);
            stage.player->Open();
            break;
        }
    });
    stage.player->Play();
    stage.clock->advance(1e6);
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    if (answer == Answer::Close) {
        EXPECT_FALSE(stage.player->engine().isOpen());
        EXPECT_EQ(stage.player->Position(), std::nullopt);
        return;
    }
    EXPECT_EQ(stage.player->Position(), 0);
    EXPECT_EQ(shownPatternIndex(*stage.player), 0);
    EXPECT_EQ(stage.playToRest(), answer == Answer::OpenOther ? 5 : 8);
    ASSERT_TRUE(waitFor([&] { return finished == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Answers, EndAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// The clip has ended by the clock while nobody looked: asking for the position, the end or
// the frame count answers at once, but the picture and the signal wait for the event loop.
TEST(EndQueries, Queries_afterTheEnd_answerAtOnce_butPresentAndSendNothing) {
    // Short enough for the decoder to deliver every frame without the presenter taking one.
    Stage stage;
    stage.player->setFileName(silentClip("end-queries.avi", 3));
    stage.player->Open();
    int finished = 0;
    QObject::connect(&stage.player->engine(), &media::engine::Playback::finished,
                     [&] { ++finished; });
    media::engine::Playback& engine = stage.player->engine();
    engine.play();
    stage.clock->advance(1e6);
    ASSERT_TRUE(frameCountKnown(engine));

    EXPECT_EQ(engine.position(), 3);
    EXPECT_TRUE(engine.atEnd());
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.frameCount(), 3);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(shownPatternIndex(*stage.player), 0);

    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    EXPECT_EQ(shownPatternIndex(*stage.player), 2);
    EXPECT_EQ(engine.position(), 3);
}

// Mid-clip the position is the frame due by the clock, read from what the decoder has
// queued, while the picture up stays until the presenter's turn comes.
TEST(EndQueries, Position_midClip_isTheDueFrame_withoutPuttingItsPictureUp) {
    Stage stage;
    stage.player->setFileName(silentClip("end-midclip.avi", 8));
    stage.player->Open();
    media::engine::Playback& engine = stage.player->engine();
    engine.play();
    // Frames 1 and 2 fill the queue; the decoder then waits for room.
    QDeadlineTimer deadline(10000);
    stage.clockToFrame(2, 15, 1);
    while (engine.position() != 2 && !deadline.hasExpired())
        QThread::msleep(1);
    EXPECT_EQ(engine.position(), 2);
    EXPECT_EQ(shownPatternIndex(*stage.player), 0);
    EXPECT_TRUE(waitFor([&] { return shownPatternIndex(*stage.player) == 2; }));
    EXPECT_EQ(engine.position(), 2);
}
