// Navigation as sequences of events (clicks on named elements, ticks at a given position)
// against the resulting screen, state, language and the clips the player was asked for.
// The clip player is a recording stand-in swapped into the window.

#include "FormFixture.h"

#include "Exception.h"
#include "Guide.h"
#include "Image.h"
#include "MediaPlayer.h"
#include "Speech.h"
#include "SpeedButton.h"

#include <QSignalSpy>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class TForm1Inspector {
public:
    static void usePlayer(TForm1* form, TMediaPlayer* player) {
        form->MediaPlayer1->setObjectName("replacedPlayer");
        form->MediaPlayer1 = player;
    }
    static TMediaPlayer* player(TForm1* form) { return form->MediaPlayer1; }
    static ui::Guide* guide(TForm1* form) { return form->guide; }
    static int playState(const TForm1* form) { return form->playState; }
    static void setPlayState(TForm1* form, int state) { form->playState = state; }
    static bool koreanMode(const TForm1* form) { return form->koreanMode; }
    static void setAppDir(TForm1* form, std::string dir) { form->appDir = std::move(dir); }
};

namespace {

class RecordingPlayer : public TMediaPlayer {
public:
    using TMediaPlayer::TMediaPlayer;

    void Open() override {
        opened.push_back(FileName());
        isOpen = false;
        if (failOpen)
            throw Exception("Cannot open " + FileName() + ": no such file");
        isOpen = true;
        position = 0;
        atRest = false;
    }
    void Play() override { ++plays; }
    std::optional<std::int64_t> Position() const override {
        ++queries;
        return isOpen ? std::optional<std::int64_t>(position) : std::nullopt;
    }
    bool AtEnd() const override { return isOpen && atRest; }
    void Close() override {
        ++closes;
        isOpen = false;
    }

    std::vector<std::string> opened;
    bool failOpen = false;
    bool isOpen = false;
    std::int64_t position = 0;
    bool atRest = false;
    int plays = 0;
    int closes = 0;
    mutable int queries = 0;
};

enum class Screen { Start, Playback, KoreanSelection, EnglishSelection };

const char* screenName(Screen s) {
    switch (s) {
    case Screen::Start:
        return "start";
    case Screen::Playback:
        return "playback";
    case Screen::KoreanSelection:
        return "Korean selection";
    case Screen::EnglishSelection:
        return "English selection";
    }
    return "?";
}

class Navigation : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        player = new RecordingPlayer(form);
        player->setObjectName("MediaPlayer1");
        player->setDisplay("ShowPanel");
        player->hide();
        TForm1Inspector::usePlayer(form, player);
        TForm1Inspector::setAppDir(form, "/opt/vestora");
        form->show();
    }

    // Events: an element's name is a click on it; "tick@N" is a tick with the clip come to
    // rest at N, its last position; "playing@N" a tick with the clip still playing at frame N
    // (a clip longer than N frames); "tick" is a tick wherever the clip is.
    // Each event goes through the application object's guard, as the elements deliver them.
    void run(const std::vector<std::string>& events) {
        for (const std::string& event : events)
            Application->guard([&] { deliver(event); });
    }

    void deliver(const std::string& event) {
        {
            const auto at = event.find('@');
            if (event.rfind("tick", 0) == 0 || event.rfind("playing@", 0) == 0) {
                if (at != std::string::npos) {
                    player->position = std::stoll(event.substr(at + 1));
                    player->atRest = event[0] == 't';
                }
                emit element<TTimer>("Timer1")->onTimer(element("Timer1"));
            } else if (event == "back") {
                emit element<TSpeedButton>("back")->onClick(element("back"));
            } else {
                QObject* hotSpot = element(event.c_str());
                QMetaObject::invokeMethod(hotSpot, "onClick", Q_ARG(QObject*, hotSpot));
            }
        }
    }

    std::vector<std::string> groupVisibility(const std::vector<const char*>& names) const {
        std::vector<std::string> wrong;
        for (const char* n : names)
            wrong.push_back(std::string(n) + (element(n)->isVisible() ? "+" : "-"));
        return wrong;
    }

    Screen screen() const {
        const auto visible = [this](const char* n) { return element(n)->isVisible(); };
        if (visible("ShowPanel"))
            return Screen::Playback;
        if (visible("start"))
            return Screen::Start;
        return visible("SelectImage") ? Screen::KoreanSelection : Screen::EnglishSelection;
    }

    // Every element of every group agrees with the screen, and Back with it.
    void expectScreen(Screen expected) const {
        SCOPED_TRACE(screenName(expected));
        const bool start = expected == Screen::Start;
        const bool korean = expected == Screen::KoreanSelection;
        const bool english = expected == Screen::EnglishSelection;
        const bool playback = expected == Screen::Playback;
        for (const char* n : {"start", "b_korean", "b_english"})
            EXPECT_EQ(element(n)->isVisible(), start) << n;
        for (const char* n : {"SelectImage", "title", "womanImage", "manImage", "childbabyImage",
                              "childbabyImage1"})
            EXPECT_EQ(element(n)->isVisible(), korean) << n;
        for (const char* n : {"SelectImage_eng", "title_eng", "womanImage_eng", "manImage_eng",
                              "childbabyImage_eng", "childbabyImage1_eng"})
            EXPECT_EQ(element(n)->isVisible(), english) << n;
        EXPECT_EQ(element("ShowPanel")->isVisible(), playback);
        EXPECT_EQ(element("back")->isEnabled(), !start);
        EXPECT_FALSE(element("MediaPlayer1")->isVisible());
        EXPECT_TRUE(element("MainImage")->isVisible());
        EXPECT_TRUE(element("close")->isVisible());
    }

    RecordingPlayer* player = nullptr;
};

// Words separated by spaces.
std::vector<std::string> words(const char* text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        all.push_back(word);
    return all;
}

struct Visit {
    const char* name;
    const char* events; // as run() takes them, separated by spaces
    Screen screen;
    int playState;
    bool korean;
    const char* opened; // clip names in the program directory, separated by spaces
};

class NavigationTable : public Navigation, public ::testing::WithParamInterface<Visit> {};

TEST_P(NavigationTable, endsOnTheExpectedScreenStateAndClips) {
    const Visit& v = GetParam();
    run(words(v.events));
    expectScreen(v.screen);
    EXPECT_EQ(TForm1Inspector::playState(form), v.playState);
    EXPECT_EQ(TForm1Inspector::koreanMode(form), v.korean);
    std::vector<std::string> expected;
    for (const auto& name : words(v.opened))
        expected.push_back("/opt/vestora/" + name);
    EXPECT_EQ(player->opened, expected);
    EXPECT_EQ(player->plays, static_cast<int>(expected.size()));
    EXPECT_EQ(player->closes, 0); // nothing but the next open closes a clip
    EXPECT_TRUE(errors.isEmpty());
}

const Visit kVisits[] = {
    {"Korean", "b_korean", Screen::Playback, 1, true, "main.avi"},
    {"English", "b_english", Screen::Playback, 2, false, "main_eng.avi"},
    {"KoreanIntroEnds", "b_korean tick@494", Screen::KoreanSelection, 0, true, "main.avi"},
    {"EnglishIntroEnds", "b_english tick@153", Screen::EnglishSelection, 0, false, "main_eng.avi"},
    {"EnglishIntroAtTheKoreanMark", "b_english tick@494", Screen::Playback, 2, false,
     "main_eng.avi"},
    {"OneShort", "b_korean tick@493", Screen::Playback, 1, true, "main.avi"},
    // A clip longer than its mark passes through the mark's frame without returning.
    {"EnglishIntroPlayingThroughItsMark", "b_english playing@153 playing@154 tick@400",
     Screen::Playback, 2, false, "main_eng.avi"},
    {"WomanKoreanPlayingThroughItsMark", "b_korean tick@494 womanImage playing@849 tick@850",
     Screen::Playback, 4, true, "main.avi woman.avi"},
    {"BeyondTheMark", "b_korean tick@495", Screen::Playback, 1, true, "main.avi"},
    {"BackDuringKoreanIntro", "b_korean back", Screen::KoreanSelection, 0, true, "main.avi"},
    {"BackDuringEnglishIntro", "b_english back", Screen::EnglishSelection, 0, false,
     "main_eng.avi"},
    {"BackTwice", "b_korean back back", Screen::Start, 0, true, "main.avi"},
    {"BackFromEnglishSelection", "b_english tick@153 back", Screen::Start, 0, false,
     "main_eng.avi"},
    {"ManKorean", "b_korean tick@494 manImage", Screen::Playback, 3, true, "main.avi man.avi"},
    {"ManKoreanEnds", "b_korean tick@494 manImage tick@849", Screen::KoreanSelection, 0, true,
     "main.avi man.avi"},
    {"WomanEnglishEnds", "b_english tick@153 womanImage_eng tick@592", Screen::EnglishSelection, 0,
     false, "main_eng.avi woman_eng.avi"},
    {"WomanEnglishAtTheKoreanMark", "b_english tick@153 womanImage_eng tick@849", Screen::Playback,
     4, false, "main_eng.avi woman_eng.avi"},
    {"ChildKorean", "b_korean back childbabyImage", Screen::Playback, 5, true,
     "main.avi baby_child.avi"},
    {"BabyKorean", "b_korean back childbabyImage1 tick@849", Screen::KoreanSelection, 0, true,
     "main.avi baby_child.avi"},
    {"ChildEnglish", "b_english back childbabyImage_eng tick@591", Screen::Playback, 5, false,
     "main_eng.avi baby_child_eng.avi"},
    {"BabyEnglish", "b_english back childbabyImage1_eng tick@592", Screen::EnglishSelection, 0,
     false, "main_eng.avi baby_child_eng.avi"},
    {"WholeKorean", "b_korean back title tick@1228 tick@1485", Screen::KoreanSelection, 0, true,
     "main.avi all.avi"},
    {"WholeEnglish", "b_english back title_eng tick@1485", Screen::Playback, 6, false,
     "main_eng.avi all_eng.avi"},
    {"WholeEnglishEnds", "b_english back title_eng tick@1228", Screen::EnglishSelection, 0, false,
     "main_eng.avi all_eng.avi"},
    {"BackDuringCategory", "b_korean tick@494 womanImage back", Screen::KoreanSelection, 0, true,
     "main.avi woman.avi"},
    // Back to the start and the other language: hot spots and end marks follow it.
    {"LanguageSwitch", "b_korean back back b_english tick@153 manImage_eng tick@592",
     Screen::EnglishSelection, 0, false, "main.avi main_eng.avi man_eng.avi"},
    {"LanguageSwitchBack", "b_english back back b_korean tick@494 title tick@1228",
     Screen::Playback, 6, true, "main_eng.avi main.avi all.avi"},
};

INSTANTIATE_TEST_SUITE_P(Visits, NavigationTable, ::testing::ValuesIn(kVisits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, theTickQueriesNothingOutsidePlayback) {
    // Events, one after the other, and the queries of the position in all after each.
    const std::pair<const char*, int> steps[] = {
        {"tick tick", 0},      {"b_korean tick@10", 1},
        {"back tick tick", 1}, // the clip plays on unseen: still no query
        {"back tick", 1},      {"b_english tick@153 tick tick", 2},
    };
    for (const auto& [events, queries] : steps) {
        run(words(events));
        EXPECT_EQ(player->queries, queries) << "after " << events;
    }
}

TEST_F(Navigation, anUnknownPlayStateQueriesNothing) {
    run({"b_korean"});
    for (int state : {7, -1, 100}) {
        TForm1Inspector::setPlayState(form, state);
        run({"tick@494"});
    }
    EXPECT_EQ(player->queries, 0);
    expectScreen(Screen::Playback);
}

TEST_F(Navigation, aClipThatCannotOpenLeavesTheEmptyPanelAndBackStillWorks) {
    player->failOpen = true;
    run({"b_english"});
    EXPECT_EQ(errors, QStringList({"Cannot open /opt/vestora/main_eng.avi: no such file."}));
    expectScreen(Screen::Playback);
    EXPECT_EQ(TForm1Inspector::playState(form), 2);
    EXPECT_EQ(player->plays, 0); // play is skipped after a failed open
    run({"tick", "tick"});
    expectScreen(Screen::Playback); // no position: nothing ever matches
    run({"back"});
    expectScreen(Screen::EnglishSelection);

    player->failOpen = true;
    run({"manImage_eng"});
    EXPECT_EQ(errors.size(), 2);
    expectScreen(Screen::Playback);
    EXPECT_EQ(TForm1Inspector::playState(form), 3);
    run({"back", "back"});
    expectScreen(Screen::Start);
}

TEST_F(Navigation, clicksOnTheRealElementsReachTheirHandlers) {
    showWithOuterSize(1288, 1002);
    clickAt(centreOf("b_english"));
    expectScreen(Screen::Playback);
    run({"tick@153"});
    clickAt(centreOf("childbabyImage1_eng"));
    EXPECT_EQ(TForm1Inspector::playState(form), 5);
    clickAt(centreOf("back"));
    expectScreen(Screen::EnglishSelection);
    clickAt(centreOf("title_eng"));
    EXPECT_EQ(TForm1Inspector::playState(form), 6);
    EXPECT_EQ(player->opened.back(), "/opt/vestora/all_eng.avi");
}

} // namespace

// Keys: delivered to the window as the window system delivers them, to the focused control.
class Keys : public Navigation {
protected:
    void SetUp() override {
        // What the voice would say is seen through the guide; nothing reaches the machine's
        // speech service.
        platform::Speech::useEngine({});
        Navigation::SetUp();
        showWithOuterSize(1288, 1002);
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form;
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }
    void pressAll(const std::vector<Qt::Key>& keys) {
        for (Qt::Key k : keys)
            press(k);
    }
    std::string focused() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : "(none)";
    }
};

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
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key_Tab);
        seen.push_back(focused());
    }
    // The pane has no clip here, so its Play and Stop are disabled and passed by; the order
    // comes round to the first label again.
    EXPECT_EQ(seen, std::vector<std::string>({"title_eng", "manImage_eng", "womanImage_eng",
                                              "childbabyImage_eng", "childbabyImage1_eng", "back",
                                              "close", "muteButton", "title_eng"}));
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), "muteButton");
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

TEST_F(Keys, enterOnCloseEndsTheProgramAndNoOtherKeyDoes) {
    bool terminated = false;
    QObject::connect(element<TSpeedButton>("close"), &TSpeedButton::onClick,
                     [&] { terminated = true; });
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Q, Qt::Key_F4, Qt::Key_Backspace})
        press(k);
    EXPECT_FALSE(terminated);
    element("close")->setFocus();
    press(Qt::Key_Return);
    // A button pressed this way goes down for a moment before it clicks, as Qt shows it.
    EXPECT_TRUE(waitUntil([&] { return terminated; }));
}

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
    EXPECT_EQ(heard(), Said{"English"});

    // A key (none: Key_unknown), then events, and what the voice says of them.
    struct Step {
        Qt::Key key;
        const char* events;
        Said said;
    };
    const Step steps[] = {
        {Qt::Key_Return, "", {"Playing: Introduction"}},
        {Qt::Key_unknown,
         "tick@153",
         {"Introduction has ended. English selection. Whole collection"}},
        {Qt::Key_Down, "", {"Woman"}},
        {Qt::Key_Return, "", {"Playing: Woman"}},
        {Qt::Key_Escape, "", {"Back at the English selection. Woman"}},
        {Qt::Key_Escape,
         "",
         {"처음 화면입니다. 언어를 고르세요. Back at the start. Choose your language. English"}},
        // Korean screens speak Korean.
        {Qt::Key_Left, "", {"한국어"}},
        {Qt::Key_Return,
         "tick@494",
         {"재생 중: 소개", "소개 영상이 끝났습니다. 한국어 선택 화면입니다. 전체 컬렉션"}},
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

// The voice's own keys: R and the keypad's * say the last words again; Control and the
// keypad's / silence it until the next key. The side pane's controls are named, and said, in
// the screen's language.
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
    EXPECT_EQ(heard(), Said{"English"});
    press(Qt::Key_R);
    EXPECT_EQ(heard(), Said{"English"});
    press(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(heard(), Said{"English"});

    press(Qt::Key_Return);
    EXPECT_EQ(heard(), Said{"Playing: Introduction"});
    press(Qt::Key_Control);
    run({"tick@153"}); // the clip's end is not said while the voice is silenced...
    EXPECT_EQ(heard(), Said{});
    press(Qt::Key_R); // ...but the next key speaks again, and R says what was left unsaid
    EXPECT_EQ(heard(), Said{"Introduction has ended. English selection. Whole collection"});

    press(Qt::Key_Escape);
    heard();
    press(Qt::Key_Left);
    EXPECT_EQ(heard(), Said{"한국어"});
    press(Qt::Key_Return);
    EXPECT_EQ(heard(), Said{"재생 중: 소개"});
    press(Qt::Key_Slash, Qt::KeypadModifier);
    run({"tick@494"});
    EXPECT_EQ(heard(), Said{});
    press(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(heard(), Said{"소개 영상이 끝났습니다. 한국어 선택 화면입니다. 전체 컬렉션"});
    EXPECT_TRUE(waitUntil([&] { return stopButton->accessibleName() == QStringLiteral("정지"); }));
    // Sound can be switched whether or not the pane has a clip open, so its button takes the focus.
    element("muteButton")->setFocus();
    EXPECT_EQ(heard(), Said{"소리 끔"});

    press(Qt::Key_Escape);
    heard();
    EXPECT_TRUE(waitUntil([&] { return stopButton->accessibleName() == QStringLiteral("Stop"); }));
    EXPECT_EQ(element("playButton")->accessibleName(), QStringLiteral("Play"));
}
