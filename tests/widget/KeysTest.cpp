// Keys on the real window: Tab and the arrows, Enter and Space, Escape; what the voice says,
// and Close, which by keys asks before it ends the program.

#include "NavigationFixture.h"

#include "Accessible.h"
#include "Guide.h"
#include "InputMode.h"
#include "Narration.h"
#include "ScreenReader.h"
#include "SpeedButton.h"
#include "Timer.h"

#include <QSignalSpy>

#include <string>
#include <utility>
#include <vector>

TEST_F(Keys, theFirstKeyOnlyShowsWhereTheFocusIsAndEnterThenPressesIt) {
    EXPECT_EQ(focused(), "b_korean");
    press(Qt::Key_Return);
    expectScreen(Screen::Start); // shown, not pressed
    EXPECT_TRUE(player->opened.empty());
    press(Qt::Key_Return);
    expectScreen(Screen::Playback);
    EXPECT_EQ(player->opened, std::vector<std::string>{"/opt/vestora/main.avi"});
    EXPECT_EQ(focused(), "back");
}

TEST_F(Keys, tabVisitsTheVisibleControlsInReadingOrderAndShiftTabReturns) {
    press(Qt::Key_Tab); // the first key: the ring comes up where the focus was
    run({"b_english", "tick@153"});
    EXPECT_EQ(focused(), "title_eng");
    std::vector<std::string> seen{focused()};
    for (int i = 0; i < 10; ++i) {
        press(Qt::Key_Tab);
        seen.push_back(focused());
    }
    // The pane has no clip here, so its Play and Stop are disabled and passed by; the order
    // comes round to the first label again.
    EXPECT_EQ(seen, std::vector<std::string>({"title_eng", "manImage_eng", "womanImage_eng",
                                              "childbabyImage_eng", "childbabyImage1_eng", "back",
                                              "close", "muteButton", "softerButton", "louderButton",
                                              "title_eng"}));
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), "louderButton");
}

struct ArrowCase {
    const char* name;
    const char* before; // events that bring up the screen, separated by spaces
    const char* from;
    Qt::Key key;
    const char* to;
};

class Arrows : public Keys, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(Arrows, moveToTheNearestControlThatWay) {
    const ArrowCase& c = GetParam();
    run(words(c.before));
    element(c.from)->setFocus();
    press(c.key);
    EXPECT_EQ(focused(), c.to);
}

const ArrowCase kArrows[] = {
    {"StartRight", "", "b_korean", Qt::Key_Right, "b_english"},
    {"StartLeft", "", "b_english", Qt::Key_Left, "b_korean"},
    {"StartNothingLeftOfKorean", "", "b_korean", Qt::Key_Left, "b_korean"},
    {"KoreanTitleDownToWoman", "b_korean tick@494", "title", Qt::Key_Down, "womanImage"},
    {"KoreanManRightToWoman", "b_korean tick@494", "manImage", Qt::Key_Right, "womanImage"},
    {"KoreanManDownToChild", "b_korean tick@494", "manImage", Qt::Key_Down, "childbabyImage"},
    {"KoreanWomanDownToBaby", "b_korean tick@494", "womanImage", Qt::Key_Down, "childbabyImage1"},
    {"KoreanBabyDownToClose", "b_korean tick@494", "childbabyImage1", Qt::Key_Down, "close"},
    {"KoreanCloseLeftToBack", "b_korean tick@494", "close", Qt::Key_Left, "back"},
    {"KoreanBackUpToChild", "b_korean tick@494", "back", Qt::Key_Up, "childbabyImage"},
    {"EnglishBabyUpToWoman", "b_english tick@153", "childbabyImage1_eng", Qt::Key_Up,
     "womanImage_eng"},
    {"EnglishBackRightToClose", "b_english tick@153", "back", Qt::Key_Right, "close"},
};

INSTANTIATE_TEST_SUITE_P(Keys, Arrows, ::testing::ValuesIn(kArrows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keys, aWholeVisitByKeysAloneLandsTheFocusWhereAPersonExpectsIt) {
    // A key (none: Key_unknown), then events; the screen, play state and focus after them.
    struct Step {
        Qt::Key key;
        const char* events;
        Screen screen;
        int playState;
        const char* focus;
    };
    const Step steps[] = {
        {Qt::Key_Right, "", Screen::Start, 0, "b_english"}, // first key: to English
        {Qt::Key_Space, "", Screen::Playback, 2, "back"},
        // The first label of the selection that came up.
        {Qt::Key_unknown, "tick@153", Screen::EnglishSelection, 0, "title_eng"},
        // The labels below the title's right-aligned line: Woman first.
        {Qt::Key_Down, "", Screen::EnglishSelection, 0, "womanImage_eng"},
        {Qt::Key_Return, "", Screen::Playback, 4, "back"},
        // Back: the selection, the focus on the label that led away.
        {Qt::Key_Escape, "", Screen::EnglishSelection, 0, "womanImage_eng"},
        // Back again: the start, on the language that was chosen.
        {Qt::Key_Escape, "", Screen::Start, 0, "b_english"},
        {Qt::Key_Escape, "", Screen::Start, 0, "b_english"}, // nothing to step back to
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "after key " << step.key << " and " << step.events);
        if (step.key != Qt::Key_unknown)
            press(step.key);
        run(words(step.events));
        expectScreen(step.screen);
        EXPECT_EQ(TForm1Inspector::playState(form), step.playState);
        EXPECT_EQ(focused(), step.focus);
    }
    EXPECT_EQ(player->opened, std::vector<std::string>(
                                  {"/opt/vestora/main_eng.avi", "/opt/vestora/woman_eng.avi"}));
    EXPECT_TRUE(errors.isEmpty());
}

// Each screen change moves the focus once, straight to where that screen puts it: a control
// that only held it on the way (Close, next in line after a button that hid or went
// disabled) would be read out by a screen reader as if someone had chosen it.
TEST_F(Keys, aScreenChangeMovesTheFocusOnceAndStraightToItsPlace) {
    std::vector<std::string> moves;
    const QObject listening; // the connection ends with the test, before the window goes
    QObject::connect(qApp, &QApplication::focusChanged, &listening, [&](QWidget*, QWidget* now) {
        moves.push_back(now ? now->objectName().toStdString() : "(none)");
    });
    const auto movesOf = [&](const std::vector<Qt::Key>& keys) {
        moves.clear();
        pressAll(keys);
        return moves;
    };
    using Moves = std::vector<std::string>;
    // Keys, the focus's moves they make, and the screen they leave where it changes.
    struct Step {
        std::vector<Qt::Key> keys;
        Moves moves;
        std::optional<Screen> screen;
    };
    const Step steps[] = {
        {{Qt::Key_Right}, {"b_english"}, {}}, // the first key, then the arrow
        {{Qt::Key_Space}, {"back"}, Screen::Playback},
        {{Qt::Key_Escape}, {"title_eng"}, Screen::EnglishSelection},
        {{Qt::Key_Return}, {"back"}, {}},
        {{Qt::Key_Escape}, {"title_eng"}, {}},
        {{Qt::Key_Escape}, {"b_english"}, Screen::Start},
        {{Qt::Key_Left, Qt::Key_Return}, {"b_korean", "back"}, {}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(movesOf(step.keys), step.moves);
        if (step.screen)
            expectScreen(*step.screen);
    }
    run({"tick@494"});
    expectScreen(Screen::KoreanSelection);
    EXPECT_EQ(moves, (Moves{"b_korean", "back", "title"}));
}

// Enter and Space press Back once: one screen back, however the button takes the key.
class PressKeys : public Keys, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(PressKeys, onBackStepBackOneScreen) {
    run({"b_korean", "tick@494", "manImage"});
    expectScreen(Screen::Playback);
    EXPECT_EQ(focused(), "back");
    press(GetParam()); // the first key: the ring only
    expectScreen(Screen::Playback);
    press(GetParam());
    auto* back = element<TSpeedButton>("back");
    EXPECT_TRUE(waitUntil([&] { return !back->isDown(); }));
    expectScreen(Screen::KoreanSelection);
}

INSTANTIATE_TEST_SUITE_P(Keys, PressKeys, ::testing::Values(Qt::Key_Return, Qt::Key_Space),
                         [](const auto& info) {
                             return info.param == Qt::Key_Space ? "Space" : "Return";
                         });

// Close by keys: the exit path is Close's click, counted here; the confirmation's timer is
// ticked by hand, so no test waits for its five seconds.
class CloseKeys : public Keys {
protected:
    void SetUp() override {
        Keys::SetUp();
        QObject::connect(element<TSpeedButton>("close"), &TSpeedButton::onClick, form,
                         [this] { ++exits; });
    }
    void expire() {
        auto* timer = element<TTimer>("closeConfirmTimer");
        emit timer->onTimer(timer);
    }
    // The confirmation shows on Close itself, and is told to a screen reader.
    bool asking() const {
        return element<TSpeedButton>("close")->text() == QStringLiteral("Press again");
    }
    // A button pressed by a key goes down for a moment before it clicks: until it is up
    // again a click may still come.
    void settle() {
        auto* close = element<TSpeedButton>("close");
        ASSERT_TRUE(waitUntil([&] { return !close->isDown(); }));
        QCoreApplication::processEvents();
    }
    QString announced() const {
        return form->findChild<platform::Announcement*>("announcement")->lastText();
    }

    int exits = 0;
};

// Whatever moved the focus, one Enter after it never ends the program.
class SingleEnter : public CloseKeys, public ::testing::WithParamInterface<std::vector<Qt::Key>> {};

TEST_P(SingleEnter, onTheStartScreenLeavesTheProgramRunning) {
    for (Qt::Key k : GetParam())
        press(k);
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(exits, 0) << "after ending on " << focused();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SingleEnter,
    ::testing::Values(std::vector<Qt::Key>{Qt::Key_Down}, std::vector<Qt::Key>{Qt::Key_Up},
                      std::vector<Qt::Key>{Qt::Key_Left}, std::vector<Qt::Key>{Qt::Key_Right},
                      std::vector<Qt::Key>{Qt::Key_Tab}, std::vector<Qt::Key>{Qt::Key_Backtab},
                      std::vector<Qt::Key>{Qt::Key_Tab, Qt::Key_Tab},
                      std::vector<Qt::Key>{Qt::Key_Backtab, Qt::Key_Backtab},
                      std::vector<Qt::Key>{Qt::Key_Right, Qt::Key_Down},
                      std::vector<Qt::Key>{Qt::Key_Down, Qt::Key_Down},
                      std::vector<Qt::Key>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab}),
    [](const auto& info) {
        std::string name;
        for (Qt::Key k : info.param)
            name += QKeySequence(k).toString().replace("Backtab", "ShiftTab").toStdString();
        return name;
    });

enum class Then { Enter, Space, OtherKey, Arrow, Click, Timeout, TabAwayAndBack };

struct ConfirmCase {
    const char* name;
    Then then;
    int exits; // after the second Enter or Space on Close
};

void PrintTo(const ConfirmCase& c, std::ostream* out) {
    *out << c.name;
}

class Confirmation : public CloseKeys, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(Confirmation, onlyASecondPressOnCloseEndsTheProgram) {
    const ConfirmCase& c = GetParam();
    press(Qt::Key_Down); // the first key: on to Close (Back is disabled here)
    ASSERT_EQ(focused(), "close");
    press(Qt::Key_Return);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(asking());
    EXPECT_EQ(announced(), ui::closeQuestion(ui::ScreenLanguage::Korean));
    EXPECT_EQ(element("close")->accessibleDescription(),
              ui::closeQuestion(ui::ScreenLanguage::Korean));

    switch (c.then) {
    case Then::Enter:
    case Then::Space:
        break;
    case Then::OtherKey:
        press(Qt::Key_Q);
        break;
    case Then::Arrow:
        press(Qt::Key_Up); // to the language buttons and back
        press(Qt::Key_Down);
        break;
    case Then::Click:
        clickAt(QPoint(5, 5));
        press(Qt::Key_Return); // shows the ring again, which a click hid
        break;
    case Then::Timeout:
        expire();
        break;
    case Then::TabAwayAndBack:
        press(Qt::Key_Backtab);
        press(Qt::Key_Tab);
        break;
    }
    if (c.exits == 0) {
        EXPECT_FALSE(asking()) << "the question is over";
        EXPECT_EQ(element("close")->accessibleDescription(), QStringLiteral("Ends the program."));
    }
    ASSERT_EQ(focused(), "close");
    press(c.then == Then::Space ? Qt::Key_Space : Qt::Key_Return);
    if (c.exits == 0) {
        settle();
        EXPECT_TRUE(asking()) << "asked anew";
    } else {
        EXPECT_TRUE(waitUntil([&] { return exits > 0; }));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(exits, c.exits);
}

const ConfirmCase kConfirmCases[] = {
    {"EnterAgainEnds", Then::Enter, 1},
    {"SpaceAgainEnds", Then::Space, 1},
    {"AnotherKeyCancels", Then::OtherKey, 0},
    {"ArrowsAwayAndBackCancel", Then::Arrow, 0},
    {"AClickCancels", Then::Click, 0},
    {"TheTimeRunningOutCancels", Then::Timeout, 0},
    {"LeavingCloseCancels", Then::TabAwayAndBack, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, Confirmation, ::testing::ValuesIn(kConfirmCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloseKeys, noKeyButTheConfirmedPressEndsTheProgram) {
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Q, Qt::Key_F4, Qt::Key_Backspace})
        press(k);
    EXPECT_EQ(exits, 0);
    element("close")->setFocus();
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return exits > 0; }));
    EXPECT_EQ(exits, 1);
}

TEST_F(CloseKeys, aClickOnCloseEndsTheProgramAtOnceAsking) {
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(asking());
    clickAt(centreOf("close"));
    EXPECT_EQ(exits, 1);
}

TEST_F(CloseKeys, theVoiceAsksInTheScreensLanguage) {
    std::vector<std::string> said;
    QObject::connect(TForm1Inspector::guide(form), &ui::Guide::spoken,
                     [&](const QString& text) { said.push_back(text.toStdString()); });
    press(Qt::Key_Right); // the first key: the voice comes on
    press(Qt::Key_Return);
    run({"tick@153"});
    element("close")->setFocus();
    QCoreApplication::processEvents();
    said.clear();
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(said, std::vector<std::string>{
                        ui::closeQuestion(ui::ScreenLanguage::English).toStdString()});
    EXPECT_EQ(announced(), ui::closeQuestion(ui::ScreenLanguage::English));
    EXPECT_EQ(exits, 0);
}

// With a screen reader the visitor has heard where the focus is: the first Enter presses.
class ScreenReaderKeys : public CloseKeys, public ::testing::WithParamInterface<Qt::Key> {
protected:
    void flagScreenReader(bool on) {
        // As the accessibility bus tells it when a screen reader starts.
        auto* reader = TForm1Inspector::guide(form)->findChild<platform::ScreenReader*>();
        ASSERT_NE(reader, nullptr);
        QMetaObject::invokeMethod(
            reader, "propertiesChanged", Q_ARG(QString, QStringLiteral("org.a11y.Status")),
            Q_ARG(QVariantMap, (QVariantMap{{"ScreenReaderEnabled", on}})), Q_ARG(QStringList, {}));
        ASSERT_EQ(reader->running(), on);
    }
};

TEST_P(ScreenReaderKeys, theFirstPressKeyPressesTheFocusedControl) {
    flagScreenReader(true);
    EXPECT_EQ(focused(), "b_korean");
    press(GetParam());
    expectScreen(Screen::Playback);
    EXPECT_EQ(player->opened, std::vector<std::string>{"/opt/vestora/main.avi"});
}

TEST_P(ScreenReaderKeys, closeStillAsksFirst) {
    flagScreenReader(true);
    element("close")->setFocus();
    press(GetParam());
    EXPECT_TRUE(asking());
    EXPECT_EQ(exits, 0);
    press(GetParam());
    EXPECT_TRUE(waitUntil([&] { return exits > 0; }));
}

TEST_P(ScreenReaderKeys, withoutOneTheFirstPressOnlyShowsTheRing) {
    clickAt(QPoint(5, 5)); // a pointer in use, whatever the process saw before
    flagScreenReader(true);
    flagScreenReader(false);
    press(GetParam());
    expectScreen(Screen::Start);
    EXPECT_TRUE(player->opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, ScreenReaderKeys,
                         ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space),
                         [](const auto& info) {
                             return info.param == Qt::Key_Space   ? "Space"
                                    : info.param == Qt::Key_Enter ? "Enter"
                                                                  : "Return";
                         });

// A key held down presses once: its repeats do not step back screen after screen.
TEST_F(Keys, aHeldEnterPressesOnce) {
    run({"b_korean", "tick@494", "manImage"});
    press(Qt::Key_Return); // the ring
    QTest::keyPress(element("back"), Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    QCoreApplication::processEvents();
    auto* back = element<TSpeedButton>("back");
    EXPECT_TRUE(waitUntil([&] { return !back->isDown(); }));
    expectScreen(Screen::KoreanSelection);
}

// C switches the panel's captions off and on wherever the focus is, once however long it is
// held, and the choice holds for the clips after; with Control it is no captions key.
TEST_F(Keys, cSwitchesThePanelsCaptionsOnceAHold) {
    TMediaPlayer* player = TForm1Inspector::player(form);
    ASSERT_TRUE(player->CaptionsOn());
    run({"b_english"});
    press(Qt::Key_C);
    EXPECT_FALSE(player->CaptionsOn());
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), true);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : form,
                            &repeat);
    EXPECT_FALSE(player->CaptionsOn());
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(player->CaptionsOn());
    run({"tick@153", "manImage_eng"});
    EXPECT_FALSE(player->CaptionsOn());
    press(Qt::Key_C);
    EXPECT_TRUE(player->CaptionsOn());
}

// What the voice says of the screens and the introduction (every screen and clip, in both
// languages: NarrationTest.cpp), as the voice tests below meet them.
const std::string orientationAtStart =
    "베스토라 05 제1권. 처음 화면입니다. 언어를 고르세요. 화살표 키로 옮기고, 엔터 키로 "
    "고르고, 이스케이프 키로 돌아가고, 알 키로 다시 듣고, 디 키로 그림 설명을 듣습니다. "
    "Vestora 05 Vol. 1. Start screen. Choose your language. Arrow keys move, Enter chooses, "
    "Escape goes back, R repeats, D describes the picture.";
const std::string introduction = "Vestora 05 Vol. 1. The collection, and how to look through it.";
const std::string introductionKorean = "베스토라 05 제1권. 컬렉션과 둘러보는 방법을 소개합니다.";
const std::string englishSheet = ui::selectionWords(ui::ScreenLanguage::English).toStdString();
const std::string koreanSheet = ui::selectionWords(ui::ScreenLanguage::Korean).toStdString();
const std::string startWords = (ui::startWords(ui::ScreenLanguage::Korean) + QLatin1Char(' ') +
                                ui::startWords(ui::ScreenLanguage::English))
                                   .toStdString();

// The kiosk's own voice: on with the first key, off with a click; what it would say is read
// from the guide (the speech service itself is not used here).
TEST_F(Keys, theVoiceSaysFocusScreensAndClipsInTheScreensLanguageOnlyAfterAKey) {
    std::vector<std::string> said;
    QObject::connect(TForm1Inspector::guide(form), &ui::Guide::spoken,
                     [&](const QString& text) { said.push_back(text.toStdString()); });
    // What was said since the last look, once the event loop has had its turn.
    const auto heard = [&] {
        QCoreApplication::processEvents();
        return std::exchange(said, {});
    };
    using Said = std::vector<std::string>;

    clickAt(centreOf("b_korean")); // a click: no voice
    run({"back", "back"});
    EXPECT_EQ(heard(), Said{});

    press(Qt::Key_Tab); // the first key: the voice comes on and says where the focus is
    ASSERT_TRUE(TForm1Inspector::guide(form)->voiceOn());
    EXPECT_EQ(heard(), Said{"English. " + orientationAtStart});

    // A key (none: Key_unknown), then events, and what the voice says of them.
    struct Step {
        Qt::Key key;
        const char* events;
        Said said;
    };
    const Step steps[] = {
        {Qt::Key_Return, "", {"Playing: " + introduction}},
        {Qt::Key_unknown,
         "tick@153",
         {"Introduction has ended. English selection. Whole collection. " + englishSheet}},
        {Qt::Key_Down, "", {"Woman"}},
        {Qt::Key_Return, "", {"Playing: Womenswear. Dresses, blouses and skirts, drawn as flats."}},
        {Qt::Key_Escape, "", {"Back at the English selection. Woman. " + englishSheet}},
        {Qt::Key_Escape, "", {"처음 화면입니다. Back at the start. English. " + startWords}},
        // Korean screens speak Korean.
        {Qt::Key_Left, "", {"한국어"}},
        {Qt::Key_Return,
         "tick@494",
         {"재생 중: " + introductionKorean,
          "소개 영상이 끝났습니다. 한국어 선택 화면입니다. 전체 컬렉션. " + koreanSheet}},
    };
    for (const Step& step : steps) {
        if (step.key != Qt::Key_unknown)
            press(step.key);
        run(words(step.events));
        EXPECT_EQ(heard(), step.said) << "after key " << step.key << " and " << step.events;
    }

    // A click turns the voice off: nothing more is said.
    clickAt(centreOf("manImage"));
    EXPECT_FALSE(TForm1Inspector::guide(form)->voiceOn());
    EXPECT_EQ(heard(), Said{});
    EXPECT_EQ(TForm1Inspector::playState(form), 3);
}

TEST_F(Keys, theVoiceRepeatsAndFallsSilentByItsKeysAndNamesThePaneInTheScreensLanguage) {
    std::vector<std::string> said;
    QObject::connect(TForm1Inspector::guide(form), &ui::Guide::spoken,
                     [&](const QString& text) { said.push_back(text.toStdString()); });
    const auto heard = [&] {
        QCoreApplication::processEvents();
        return std::exchange(said, {});
    };
    using Said = std::vector<std::string>;
    auto* stopButton = element("stopButton");

    press(Qt::Key_Tab);
    const std::string first = "English. " + orientationAtStart;
    EXPECT_EQ(heard(), Said{first});
    press(Qt::Key_R);
    EXPECT_EQ(heard(), Said{first});
    press(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(heard(), Said{first});

    press(Qt::Key_Return);
    EXPECT_EQ(heard(), Said{"Playing: " + introduction});
    press(Qt::Key_Control);
    run({"tick@153"}); // the clip's end is not said while the voice is silenced...
    EXPECT_EQ(heard(), Said{});
    press(Qt::Key_R); // ...but the next key speaks again, and R says what was left unsaid
    EXPECT_EQ(heard(),
              Said{"Introduction has ended. English selection. Whole collection. " + englishSheet});

    press(Qt::Key_Escape);
    heard();
    press(Qt::Key_Left);
    EXPECT_EQ(heard(), Said{"한국어"});
    press(Qt::Key_Return);
    EXPECT_EQ(heard(), Said{"재생 중: " + introductionKorean});
    press(Qt::Key_Slash, Qt::KeypadModifier);
    run({"tick@494"});
    EXPECT_EQ(heard(), Said{});
    press(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(heard(),
              Said{"소개 영상이 끝났습니다. 한국어 선택 화면입니다. 전체 컬렉션. " + koreanSheet});
    EXPECT_TRUE(waitUntil([&] { return stopButton->accessibleName() == QStringLiteral("정지"); }));
    // Sound can be switched whether or not the pane has a clip open, so its button takes the focus.
    element("muteButton")->setFocus();
    EXPECT_EQ(heard(), Said{"소리 끔"});
    EXPECT_EQ(element("captionsButton")->accessibleName(), QStringLiteral("자막 끔"));

    press(Qt::Key_Escape);
    heard();
    EXPECT_TRUE(waitUntil([&] { return stopButton->accessibleName() == QStringLiteral("Stop"); }));
    EXPECT_EQ(element("playButton")->accessibleName(), QStringLiteral("Play"));
    EXPECT_EQ(element("captionsButton")->accessibleName(), QStringLiteral("Captions off"));
}

// The ring round each label leaves the label's painted words, counts and rules as they are:
// none of its pixels lies on or next to a pixel of ink (darker than the paper) of the
// window as painted without it.
struct RingCase {
    const char* label;
    std::vector<std::string> before; // events that bring up its screen
};

void PrintTo(const RingCase& c, std::ostream* out) {
    *out << c.label;
}

class RingOverInk : public Keys, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingOverInk, coversNoneOfThePaintedWords) {
    const RingCase& c = GetParam();
    run(c.before);
    QWidget* label = element(c.label);
    label->setFocus();
    clickAt(QPoint(5, 5)); // the pointer: no ring
    const QImage plain = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    press(Qt::Key_Shift); // a key: the ring, and the focus where it was
    ASSERT_EQ(focused(), c.label);
    const qreal ratio = plain.devicePixelRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        ASSERT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    const QRect area(label->mapTo(form, QPoint(0, 0)), label->size());
    const QRect around = QRect(area.topLeft() * ratio, area.size() * ratio)
                             .adjusted(-12, -12, 12, 12)
                             .intersected(plain.rect());
    QImage shot;
    ASSERT_TRUE(waitUntil([&] {
        shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shot.copy(around) != plain.copy(around);
    }));
    const auto ink = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (plain.rect().contains(x + dx, y + dy) &&
                    qGray(plain.pixel(x + dx, y + dy)) < 200)
                    return true;
        return false;
    };
    // The side pane plays on its own meanwhile.
    const QWidget* paneWidget = element("ActiveMovie1");
    const QRect pane(paneWidget->mapTo(form, QPoint(0, 0)) * ratio, paneWidget->size() * ratio);
    int ring = 0;
    int onInk = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!pane.contains(x, y) && shot.pixel(x, y) != plain.pixel(x, y)) {
                ++ring;
                EXPECT_TRUE(around.contains(x, y))
                    << "a change away from the ring at " << x << "," << y;
                onInk += ink(x, y);
            }
    EXPECT_GT(ring, area.width() + area.height());
    EXPECT_EQ(onInk, 0);
}

const RingCase kRingCases[] = {
    {"b_korean", {}},
    {"b_english", {}},
    {"title", {"b_korean", "tick@494"}},
    {"manImage", {"b_korean", "tick@494"}},
    {"womanImage", {"b_korean", "tick@494"}},
    {"childbabyImage", {"b_korean", "tick@494"}},
    {"childbabyImage1", {"b_korean", "tick@494"}},
    {"title_eng", {"b_english", "tick@153"}},
    {"manImage_eng", {"b_english", "tick@153"}},
    {"womanImage_eng", {"b_english", "tick@153"}},
    {"childbabyImage_eng", {"b_english", "tick@153"}},
    {"childbabyImage1_eng", {"b_english", "tick@153"}},
    {"back", {"b_english", "tick@153"}},
    {"close", {"b_english", "tick@153"}},
};

INSTANTIATE_TEST_SUITE_P(Keys, RingOverInk, ::testing::ValuesIn(kRingCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CloseKeys, itsQuestionFitsOnTheButton) {
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(asking());
    auto* close = element<TSpeedButton>("close");
    EXPECT_LE(close->fontMetrics().horizontalAdvance(close->text()), close->width() - 4);
}

// The next visitor is met as the first: a minute on the start screen without a key or a
// touch ends the visit, and the voice and the ring go until the next key.
class QuietAfterAVisit : public Keys {
protected:
    void tick(int times) {
        auto* timer = element<TTimer>("quietTimer");
        for (int i = 0; i < times; ++i)
            emit timer->onTimer(timer);
    }
    bool voiceOn() const { return TForm1Inspector::guide(form)->voiceOn(); }
};

TEST_F(QuietAfterAVisit, aMinuteOnTheStartScreenWithoutAKeyTurnsTheVoiceOff) {
    press(Qt::Key_Tab);
    ASSERT_TRUE(voiceOn());
    tick(1); // the first look only notes the key
    tick(11);
    EXPECT_TRUE(voiceOn()) << "less than a minute after the last key";
    press(Qt::Key_Tab); // a key starts the minute again
    tick(12);
    EXPECT_TRUE(voiceOn()) << "the minute did not start again with the key";
    tick(1);
    EXPECT_FALSE(voiceOn()) << "a minute without a key left the voice on";
    EXPECT_FALSE(platform::InputMode::instance().keysInUse()) << "the ring stayed";
    // The next visitor's first key turns it on again, as the first visitor's did.
    press(Qt::Key_Tab);
    EXPECT_TRUE(voiceOn());
}

TEST_F(QuietAfterAVisit, elsewhereTheVisitGoesOnHoweverLongItIsLeft) {
    press(Qt::Key_Right); // English
    press(Qt::Key_Return);
    ASSERT_TRUE(voiceOn());
    ASSERT_FALSE(element("b_english")->isVisible()) << "the introduction did not start";
    tick(40);
    EXPECT_TRUE(voiceOn()) << "a clip watched for a minute ended the visit";
    EXPECT_TRUE(platform::InputMode::instance().keysInUse());
}
