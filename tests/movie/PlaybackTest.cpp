// The movie control playing: Run after FileName plays once and rests on the last frame,
// Run at the end starts again, Pause and Stop, the bar's buttons, files it cannot play,
// and the pane playing beside the window's own clip player.

#include "MovieFixture.h"

#include "MediaPlayer.h"
#include "MovieBarButton.h"
#include "MovieControlBar.h"
#include "MovieDisplay.h"
#include "MovieTrackBar.h"
#include "Panel.h"
#include "QtPrinters.h"
#include "Wait.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <vector>

using namespace movietest;
using Glyph = media::MovieBarButton::Glyph;

namespace {
// 12 frames at smallClip's default 15 fps: 0.8 s of clip.
constexpr int kFrames = 12;
}

// Each test gets the pane on the stage and a 12-frame clip, written once per run.
class MoviePlayback : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        clip = makeClip(QStringLiteral("twelve.avi"), smallClip(kFrames));
    }
    media::MovieControlBar& bar() const { return *control().controlBar(); }

    QString clip;
};

// Opening shows frame 0 paused. The clock moving on by 5 frames leaves it there.
TEST_F(MoviePlayback, FileName_opensAtFirstFramePaused) {
    pane->setFileName(clip);
    EXPECT_EQ(control().position(), 0);
    EXPECT_FALSE(control().isPlaying());
    advanceFrames(5);
    EXPECT_EQ(control().position(), 0) << "nothing plays before Run";
    EXPECT_TRUE(bar().playButton()->isEnabled());
    EXPECT_EQ(bar().playButton()->glyph(), Glyph::Play);
}

// 5 frames of clock bring the position to 5. playToRest then runs the clock 1e6 s on, and the clip
// rests at 12, the frame count.
TEST_F(MoviePlayback, Run_playsOnceAndRestsAtFrameCount_thenRestartsFromZero) {
    pane->setFileName(clip);
    pane->Run();
    EXPECT_TRUE(control().isPlaying());
    advanceFrames(5);
    ASSERT_TRUE(positionReaches(5));
    // The button shows what a click does next: Pause while playing.
    EXPECT_EQ(bar().playButton()->glyph(), Glyph::Pause);

    EXPECT_EQ(playToRest(), kFrames);
    EXPECT_FALSE(control().isPlaying());
    // The glyph turns back to Play only after the end is reached, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return bar().playButton()->glyph() == Glyph::Play; }));
    EXPECT_EQ(bar().trackBar()->value(), kFrames);
    advanceFrames(30);
    EXPECT_EQ(control().position(), kFrames) << "rests on the last frame";

    // Run at rest starts over from 0 at once. 3 frames of clock later it stands at 3.
    pane->Run();
    EXPECT_EQ(control().position(), 0);
    EXPECT_TRUE(control().isPlaying());
    advanceFrames(3);
    EXPECT_TRUE(positionReaches(3));
}

TEST_F(MoviePlayback, Stop_returnsToFirstFramePaused) {
    pane->setFileName(clip);
    pane->Run();
    advanceFrames(6);
    ASSERT_TRUE(positionReaches(6));

    // Stop goes back to 0, paused, and the track bar follows. Clock time then passes without
    // moving the position.
    pane->Stop();
    EXPECT_EQ(control().position(), 0);
    EXPECT_FALSE(control().isPlaying());
    advanceFrames(4);
    EXPECT_EQ(control().position(), 0);
    EXPECT_EQ(bar().trackBar()->value(), 0);

    pane->Run();
    advanceFrames(2);
    EXPECT_TRUE(positionReaches(2));
}

TEST_F(MoviePlayback, Pause_holdsPosition_andRunGoesOnFromThere) {
    pane->setFileName(clip);
    pane->Run();
    advanceFrames(4);
    ASSERT_TRUE(positionReaches(4));

    // Pause holds frame 4 through 5 frames of clock. Run carries on from there, so 3 more frames
    // give 4 + 3 = 7, not 12.
    pane->Pause();
    EXPECT_FALSE(control().isPlaying());
    advanceFrames(5);
    EXPECT_EQ(control().position(), 4);

    pane->Run();
    advanceFrames(3);
    EXPECT_TRUE(positionReaches(7));
}

// The bar's play button toggles between playing and paused. Play 3, pause, then play 2 more gives
// 3 + 2 = 5. Stop then returns to 0.
TEST_F(MoviePlayback, BarButtons_toggleAndStop) {
    pane->setFileName(clip);
    showStage();
    QTest::mouseClick(bar().playButton(), Qt::LeftButton);
    EXPECT_TRUE(control().isPlaying());
    EXPECT_EQ(bar().playButton()->glyph(), Glyph::Pause);
    advanceFrames(3);
    ASSERT_TRUE(positionReaches(3));

    QTest::mouseClick(bar().playButton(), Qt::LeftButton);
    EXPECT_FALSE(control().isPlaying());
    EXPECT_EQ(bar().playButton()->glyph(), Glyph::Play);

    QTest::mouseClick(bar().playButton(), Qt::LeftButton);
    advanceFrames(2);
    ASSERT_TRUE(positionReaches(5));
    QTest::mouseClick(bar().stopButton(), Qt::LeftButton);
    EXPECT_EQ(control().position(), 0);
    EXPECT_FALSE(control().isPlaying());
}

// 45 frames at 15 fps is 3 s of a 90-frame, 6 s clip. The track bar counts frames, with the frame
// count as its maximum.
TEST_F(MoviePlayback, Bar_followsPositionAndTime) {
    // 45 frames at 15 fps: three seconds of a six-second clip.
    pane->setFileName(makeClip(QStringLiteral("ninety.avi"), smallClip(90)));
    pane->Run();
    advanceFrames(45);
    ASSERT_TRUE(positionReaches(45));
    EXPECT_TRUE(waitUntil([&] {
        return bar().timeLabel()->text() == QStringLiteral("0:03 / 0:06") &&
               bar().trackBar()->value() == 45 && bar().trackBar()->maximum() == 90;
    })) << bar().timeLabel()->text().toStdString();

    // At rest the time reads the whole length on both sides.
    EXPECT_EQ(playToRest(), 90);
    EXPECT_TRUE(waitUntil([&] { return bar().timeLabel()->text() == "0:06 / 0:06"; }));
}

// The names of what changed reach assistive technologies, once each; a name that stays is
// not told again with every picture, which floods a screen reader's queue.
TEST_F(MoviePlayback, BarButtonNames_areToldOnlyWhenTheyChange) {
    // The handler is a captureless lambda, so it reaches the test's vector only through this
    // static. Restore clears it again.
    static std::vector<QString>* told = nullptr;
    std::vector<QString> names;
    told = &names;
    // Keeps only name changes sent by bar buttons; other objects and event types are ignored.
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() != QAccessible::NameChanged)
            return;
        if (auto* button = qobject_cast<media::MovieBarButton*>(event->object()))
            told->push_back(button->accessibleName());
    });
    // As a screen reader's arrival would: events are made only while accessibility is on,
    // and Qt's public face offers no switch for it.
    QPlatformAccessibility* accessibility =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(accessibility, nullptr);
    accessibility->setActive(true);
    // Its destructor runs on every way out, an ASSERT's early return included. It switches
    // accessibility off, removes the handler and clears the pointer.
    struct Restore {
        QPlatformAccessibility* accessibility;
        ~Restore() {
            accessibility->setActive(false);
            QAccessible::installUpdateHandler(nullptr);
            told = nullptr;
        }
    } restore{accessibility};

    pane->setFileName(clip);
    pane->Run();
    advanceFrames(8);
    ASSERT_TRUE(positionReaches(8));
    EXPECT_EQ(playToRest(), kFrames);
    ASSERT_TRUE(waitUntil([&] { return bar().playButton()->glyph() == Glyph::Play; }));
    // A whole play tells two names: Pause when Run starts and Play at the end. No names are told
    // for the frames in between.
    EXPECT_EQ(names, (std::vector<QString>{"Pause", "Play"})) << "names told: " << names.size();
    EXPECT_EQ(bar().playButton()->toolTip(), QStringLiteral("Play"));

    names.clear();
    showStage();
    // One click tells one name, the mute button's next action, and its tooltip matches.
    QTest::mouseClick(bar().muteButton(), Qt::LeftButton);
    EXPECT_EQ(names, std::vector<QString>{"Sound on"});
    EXPECT_EQ(bar().muteButton()->toolTip(), QStringLiteral("Sound on"));
}

// A Hangul name with a space opens without a message and plays to its frame count.
TEST_F(MoviePlayback, WideFileName_withHangul_plays) {
    const QString korean = makeClip(QStringLiteral("한글 영상.avi"), smallClip(kFrames));
    pane->setFileName(korean);
    EXPECT_EQ(control().message(), QString());
    pane->Run();
    EXPECT_EQ(playToRest(), kFrames);
}

// A TMediaPlayer on a panel and the pane play the same file side by side. Pausing the pane moves
// only the pane.
TEST_F(MoviePlayback, PaneAndPanelPlayOneFileAtOnce) {
    auto* panel = new TPanel(form.get());
    panel->setObjectName(QStringLiteral("ShowPanel"));
    panel->setGeometry(0, 0, 100, 80);
    auto* player = new TMediaPlayer(form.get());
    player->setDisplay(QStringLiteral("ShowPanel"));
    // Both run on the fixture's clock, so each advanceFrames moves the two together.
    player->setClock(clock);
    player->setFileName(QFile::encodeName(clip).toStdString());
    player->Open();

    pane->setFileName(clip);
    player->Play();
    pane->Run();
    advanceFrames(4);
    ASSERT_TRUE(positionReaches(4));
    EXPECT_TRUE(waitUntil([&] { return player->Position() == 4; }));

    // Each goes its own way.
    pane->Pause();
    advanceFrames(3);
    // 3 more frames: the player reaches 4 + 3 = 7, while the paused pane stays at 4.
    EXPECT_TRUE(waitUntil([&] { return player->Position() == 7; }));
    EXPECT_EQ(control().position(), 4);
    pane->Run();
    EXPECT_EQ(playToRest(), kFrames);
    // The player's decoder runs on its own thread and may still be a frame or two behind.
    EXPECT_TRUE(waitUntil([&] { return player->Position() == kFrames; }));
}

// One kind of file the pane cannot play: a name for the test, a function that makes it, and the
// message expected.
struct Unplayable {
    const char* name;
    QString (*make)(); // makes the file, returns its path
    const char* message;
};

// Prints a parameter by its name alone.
void PrintTo(const Unplayable& u, std::ostream* os) {
    *os << u.name;
}

class UnplayableFile : public MovieTest, public ::testing::WithParamInterface<Unplayable> {};

// Every call must return without throwing. The reason appears in the display as wrapped text
// inside it, at least half its width, and the bar stays disabled.
TEST_P(UnplayableFile, ShowsMessage_leavesBarDisabled_neverThrows) {
    const QString path = GetParam().make();
    EXPECT_NO_THROW(pane->setFileName(path));
    EXPECT_NO_THROW(pane->Run());
    EXPECT_NO_THROW(pane->Pause());
    EXPECT_NO_THROW(pane->Stop());
    EXPECT_NO_THROW(pane->Run());

    showStage();
    const QString expected = QString::fromUtf8(GetParam().message);
    EXPECT_EQ(control().message(), expected);
    QLabel* label = control().display()->messageLabel();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), expected);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_TRUE(control().display()->rect().contains(label->geometry()));
    EXPECT_GE(label->width(), control().display()->width() / 2);
    // The text is drawn: light pixels on the display's black face.
    const QImage drawn = control().display()->grab().toImage();
    // Counts pixels inside the one-pixel border whose gray value is above 96. At least 40 are
    // expected if text was drawn on the black face.
    int lit = 0;
    for (int y = 1; y < drawn.height() - 1; ++y)
        for (int x = 1; x < drawn.width() - 1; ++x)
            lit += qGray(drawn.pixel(x, y)) > 96;
    EXPECT_GE(lit, 40) << "message pixels drawn";

    const media::MovieControlBar& bar = *control().controlBar();
    EXPECT_FALSE(bar.playButton()->isEnabled());
    EXPECT_FALSE(bar.stopButton()->isEnabled());
    EXPECT_FALSE(bar.trackBar()->isEnabled());
    // Nothing is open, so there is no position, yet FileName still returns the path that was set.
    EXPECT_EQ(control().position(), std::nullopt);
    EXPECT_FALSE(control().isPlaying());
    EXPECT_EQ(pane->FileName(), path);
}

// Three cases: a path in a folder that does not exist, a directory named like a clip, and a text
// file with a clip's extension.
INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableFile,
    ::testing::Values(
        Unplayable{"missing", [] { return scratchPath(QStringLiteral("absent/main.avi")); },
                   "Cannot play main.avi: no such file"},
        Unplayable{"directory",
                   [] {
                       const QString dir = scratchPath(QStringLiteral("folder.avi"));
                       // mkpath succeeds when the folder is already there, so repeated runs work.
                       QDir().mkpath(dir);
                       return dir;
                   },
                   "Cannot play folder.avi: it is a directory"},
        Unplayable{"text",
                   [] {
                       const QString path = scratchPath(QStringLiteral("notes.avi"));
                       QFile file(path);
                       if (file.open(QIODevice::WriteOnly))
                           file.write(QByteArray("These are notes, not a clip.\n").repeated(64));
                       return path;
                   },
                   "Cannot play notes.avi: not a video file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that failed to open is tried again by Run. Once the file has been copied into place, Run
// opens it, clears the message and plays.
TEST_F(MoviePlayback, Run_triesTheFileAgain_whenItHasAppearedSince) {
    const QString later = scratchPath(QStringLiteral("later.avi"));
    QFile::remove(later); // left by an earlier repeat of this test
    pane->setFileName(later);
    ASSERT_EQ(control().message(), QStringLiteral("Cannot play later.avi: no such file"));

    ASSERT_TRUE(QFile::copy(clip, later));
    pane->Run();
    EXPECT_EQ(control().message(), QString());
    EXPECT_TRUE(bar().playButton()->isEnabled());
    EXPECT_EQ(playToRest(), kFrames);
}

// An empty name closes the clip without a message, since it is not a failure. Run then has nothing
// to play.
TEST_F(MoviePlayback, EmptyFileName_closesTheClip) {
    pane->setFileName(clip);
    ASSERT_EQ(control().position(), 0);
    pane->setFileName(QString());
    EXPECT_EQ(control().position(), std::nullopt);
    EXPECT_EQ(control().message(), QString());
    EXPECT_FALSE(bar().playButton()->isEnabled());
    EXPECT_NO_THROW(pane->Run());
    EXPECT_EQ(control().position(), std::nullopt);
}

// A clip with captions beside it shows them in the pane from their time; the bar's captions
// toggle, named by what it does next, hides and shows them and holds for the next clip. A
// clip without captions leaves the toggle disabled, so the keys pass it by.
TEST_F(MoviePlayback, CaptionsButton_switchesThePanesCaptions_andNamesWhatItDoes) {
    // A copy of the clip with a WebVTT file of the same base name beside it. Its one caption runs
    // from 0.2 s to 0.6 s.
    const QString captioned = scratchPath(QStringLiteral("captioned.avi"));
    QFile::remove(captioned);
    ASSERT_TRUE(QFile::copy(clip, captioned));
    QFile vtt(scratchPath(QStringLiteral("captioned.vtt")));
    ASSERT_TRUE(vtt.open(QIODevice::WriteOnly));
    vtt.write("WEBVTT\n\n00:00.200 --> 00:00.600\nIn the pane\n");
    vtt.close();
    showStage();

    pane->setFileName(clip);
    // Waits until the captions lookup is done, so the disabled toggle is checked after it, not
    // before.
    ASSERT_TRUE(waitUntil([&] { return control().engine().captionsRead(); }));
    EXPECT_FALSE(bar().captionsButton()->isEnabled());

    pane->setFileName(captioned);
    ASSERT_TRUE(waitUntil([&] { return bar().captionsButton()->isEnabled(); }));
    // Named by what a click does next: captions are on now, so it offers to turn them off.
    EXPECT_EQ(bar().captionsButton()->accessibleName(), QStringLiteral("Captions off"));
    EXPECT_EQ(bar().captionsButton()->glyph(), Glyph::Captions);
    pane->Run();
    // 4 frames at 15 fps is 0.267 s, inside the caption's 0.2 s to 0.6 s.
    advanceFrames(4); // 0.27 s
    ASSERT_TRUE(waitUntil([&] { return control().engine().captionText() == "In the pane"; }));
    QWidget* view = control().engine().captionSurface();
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_TRUE(control().display()->rect().contains(view->geometry()));

    // Switching off hides the caption surface, clears its text and flips the toggle's name and
    // glyph.
    QTest::mouseClick(bar().captionsButton(), Qt::LeftButton);
    EXPECT_EQ(bar().captionsButton()->accessibleName(), QStringLiteral("Captions on"));
    EXPECT_EQ(bar().captionsButton()->glyph(), Glyph::CaptionsOff);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(control().engine().captionText(), QString());

    // Opening the clip again keeps captions off. Only a second click brings the words back.
    pane->setFileName(captioned); // the next clip: still off
    ASSERT_TRUE(waitUntil([&] { return control().engine().captionsRead(); }));
    pane->Run();
    advanceFrames(4);
    ASSERT_TRUE(positionReaches(4));
    EXPECT_FALSE(control().engine().captionSurface()->isVisible());
    QTest::mouseClick(bar().captionsButton(), Qt::LeftButton);
    EXPECT_EQ(bar().captionsButton()->accessibleName(), QStringLiteral("Captions off"));
    // The position is read from the clock; the words follow at the presenter's turn.
    EXPECT_TRUE(waitUntil([&] { return control().engine().captionText() == "In the pane"; }));
    EXPECT_TRUE(control().engine().captionSurface()->isVisible());
}
