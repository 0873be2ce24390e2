// How loud the kiosk is for the visitor in front of it: the steps softer and louder move
// through, the keys and the side pane's buttons that move them, what the visitor is told and
// shown, and when the level goes back to the kiosk's own (a visit over).

#include "NavigationFixture.h"

#include "Engine.h"
#include "Guide.h"
#include "InputMode.h"
#include "MovieBarButton.h"
#include "MovieControlBar.h"
#include "MovieLevelMeter.h"
#include "Timer.h"
#include "VisitorVolume.h"

#include <QLabel>

#include <string>
#include <vector>

using ui::VisitorVolume;

namespace {

// Steps: "-" softer, "+" louder, "0" back to the start; each followed by the level in dB
// after it and whether it changed.
struct StepCase {
    const char* name;
    std::vector<char> moves;
    std::vector<int> decibels;
    std::vector<bool> changed;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class VolumeSteps : public testing::TestWithParam<StepCase> {};

TEST_P(VolumeSteps, moveThreeDecibelsAPressAndStopAtTheEnds) {
    const StepCase& c = GetParam();
    VisitorVolume volume;
    EXPECT_EQ(volume.decibels(), 0) << "the default is the clips' own level";
    ASSERT_EQ(c.moves.size(), c.decibels.size());
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
        SCOPED_TRACE(i);
        const bool changed = c.moves[i] == '-'   ? volume.softer()
                             : c.moves[i] == '+' ? volume.louder()
                                                 : volume.reset();
        EXPECT_EQ(volume.decibels(), c.decibels[i]);
        EXPECT_EQ(changed, c.changed[i]);
        EXPECT_EQ(volume.atDefault(), c.decibels[i] == 0);
    }
}

const StepCase kSteps[] = {
    {"SofterTwice", {'-', '-'}, {-3, -6}, {true, true}},
    {"LouderTwiceReachesTheTop", {'+', '+', '+'}, {3, 6, 6}, {true, true, false}},
    {"SixSofterReachTheBottom",
     {'-', '-', '-', '-', '-', '-', '-'},
     {-3, -6, -9, -12, -15, -18, -18},
     {true, true, true, true, true, true, false}},
    {"BackToTheStart", {'-', '-', '0', '0'}, {-3, -6, 0, 0}, {true, true, true, false}},
    {"LouderThenSofter", {'+', '-', '-'}, {3, 0, -3}, {true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Volume, VolumeSteps, testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VolumeRange, spansTwentyFourDecibelsInNineSteps) {
    EXPECT_EQ(VisitorVolume::kSteps, 9);
    EXPECT_EQ(VisitorVolume::kDefaultStep, 7);
    EXPECT_GE(VisitorVolume::kHighestDecibels - VisitorVolume::kLowestDecibels, 18);
}

} // namespace

// The level on the real window, as the engine plays it.
class Volume : public Keys {
protected:
    void TearDown() override {
        media::engine::setSoundLevel(0);
        Keys::TearDown();
    }
    static double level() { return media::engine::soundLevel(); }
    void quietTicks(int times) {
        auto* timer = element<TTimer>("quietTimer");
        for (int i = 0; i < times; ++i)
            emit timer->onTimer(timer);
    }
    media::MovieControlBar* bar() const { return form->findChild<media::MovieControlBar*>(); }
    void clickPane(const char* button) {
        auto* target = form->findChild<media::MovieBarButton*>(QLatin1String(button));
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

// Keys, with the keypad's: which key, and the level after pressing it so many times.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int presses;
    double decibels;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class VolumeKeys : public Volume, public testing::WithParamInterface<KeyCase> {};

TEST_P(VolumeKeys, changeTheLevelTheEnginePlays) {
    const KeyCase& c = GetParam();
    for (int i = 0; i < c.presses; ++i)
        press(c.key, c.modifiers);
    EXPECT_EQ(level(), c.decibels);
    expectScreen(Screen::Start); // the key did nothing else
}

const KeyCase kKeys[] = {
    {"Minus", Qt::Key_Minus, Qt::NoModifier, 2, -6},
    {"KeypadMinus", Qt::Key_Minus, Qt::KeypadModifier, 1, -3},
    {"Plus", Qt::Key_Plus, Qt::NoModifier, 1, 3},
    {"EqualsIsThePlusKey", Qt::Key_Equal, Qt::NoModifier, 1, 3},
    {"KeypadPlusToTheTop", Qt::Key_Plus, Qt::KeypadModifier, 4, 6},
    {"LowerVolumeToTheBottom", Qt::Key_VolumeDown, Qt::NoModifier, 9, -18},
    {"RaiseVolume", Qt::Key_VolumeUp, Qt::NoModifier, 1, 3},
    {"OtherKeysLeaveIt", Qt::Key_Tab, Qt::NoModifier, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(Volume, VolumeKeys, testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// When the level goes back to the kiosk's own: events before the change, then the change (a
// key or a click on the pane's button), then what happens after, and the level at the end.
struct ResetCase {
    const char* name;
    const char* before;
    const char* change; // "-" or "+" by key, "softerButton" or "louderButton" by a click
    const char* after;  // events, or "quiet:N" for N looks of the idle check
    double decibels;
};

void PrintTo(const ResetCase& c, std::ostream* out) {
    *out << c.name;
}

class VolumeReset : public Volume, public testing::WithParamInterface<ResetCase> {};

TEST_P(VolumeReset, comesWhenTheVisitIsOver) {
    const ResetCase& c = GetParam();
    run(words(c.before));
    const std::string change = c.change;
    if (change == "-")
        press(Qt::Key_Minus);
    else if (change == "+")
        press(Qt::Key_Plus);
    else
        clickPane(c.change);
    ASSERT_NE(level(), 0) << "the change did not take";
    for (const std::string& event : words(c.after)) {
        if (event.rfind("quiet:", 0) == 0)
            quietTicks(std::stoi(event.substr(6)));
        else
            run({event});
    }
    EXPECT_EQ(level(), c.decibels);
}

const ResetCase kResets[] = {
    // A minute (twelve looks after the one that notes the last press) on the start screen.
    {"QuietMinuteOnTheStartScreen", "", "-", "quiet:13", 0},
    {"LessThanAMinuteKeepsIt", "", "-", "quiet:12", -3},
    {"QuietMinuteAfterAMouseVisit", "", "louderButton", "quiet:13", 0},
    {"BackAtTheStartAndQuiet", "b_english tick@153", "+", "back quiet:13", 0},
    {"ANewLanguage", "", "+", "b_korean", 0},
    {"ALanguageChosenAgain", "b_english tick@153", "-", "back b_english", 0},
    {"AClipWatchedAMinuteKeepsIt", "b_english", "-", "quiet:40", -3},
    {"ASelectionLeftAMinuteKeepsIt", "b_english tick@153", "softerButton", "quiet:40", -3},
    {"BackToTheSelectionKeepsIt", "b_english tick@153", "-", "manImage_eng back", -3},
};

INSTANTIATE_TEST_SUITE_P(Volume, VolumeReset, testing::ValuesIn(kResets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Volume, theVoiceSaysTheLevelInTheScreensLanguage) {
    std::vector<std::string> said;
    QObject::connect(TForm1Inspector::guide(form), &ui::Guide::spoken,
                     [&](const QString& text) { said.push_back(text.toStdString()); });
    // The start screen is both languages'; the key that turns the voice on is heard.
    press(Qt::Key_Minus);
    QCoreApplication::processEvents();
    EXPECT_EQ(said, std::vector<std::string>{"소리 작게, 9단계 중 6단계. Softer, 6 of 9."});
    press(Qt::Key_Right);
    press(Qt::Key_Return); // English
    run({"tick@153"});
    said.clear();
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Plus);
    QCoreApplication::processEvents();
    EXPECT_EQ(said, std::vector<std::string>(
                        {"Louder, 8 of 9.", "Loudest, 9 of 9.", "Loudest, 9 of 9."}));
}

TEST_F(Volume, thePanesButtonsAreNamedInTheScreensLanguage) {
    auto* softer = form->findChild<media::MovieBarButton*>(QStringLiteral("softerButton"));
    auto* louder = form->findChild<media::MovieBarButton*>(QStringLiteral("louderButton"));
    ASSERT_NE(softer, nullptr);
    ASSERT_NE(louder, nullptr);
    run({"b_english"});
    EXPECT_EQ(softer->accessibleName(), QStringLiteral("Softer"));
    EXPECT_EQ(louder->accessibleName(), QStringLiteral("Louder"));
    run({"back", "b_korean"});
    // The pane's words change with the language, by the event Qt posts for it.
    EXPECT_TRUE(waitUntil([&] { return softer->accessibleName() == QStringLiteral("소리 작게"); }));
    EXPECT_EQ(louder->accessibleName(), QStringLiteral("소리 크게"));
    EXPECT_EQ(louder->accessibleDescription(),
              QStringLiteral("영상과 안내 음성의 소리를 키웁니다."));
    EXPECT_FALSE(softer->accessibleDescription().isEmpty());
}

TEST_F(Volume, theLevelIsShownInThePanesBarForAMoment) {
    media::MovieControlBar* parts = bar();
    ASSERT_NE(parts, nullptr);
    media::MovieLevelMeter* meter = parts->levelMeter();
    EXPECT_FALSE(meter->isVisible()) << "shown before any change";
    clickPane("softerButton");
    EXPECT_TRUE(meter->isVisible());
    EXPECT_FALSE(parts->timeLabel()->isVisible()) << "the level lies over the time";
    EXPECT_EQ(meter->step(), 6);
    EXPECT_EQ(meter->steps(), 9);
    // Below the pane's picture, inside its bar: nothing over a clip's picture.
    const QRect inBar = meter->geometry();
    EXPECT_TRUE(parts->rect().contains(inBar));
    EXPECT_TRUE(waitUntil([&] { return !meter->isVisible(); }, 10000));
    EXPECT_TRUE(parts->timeLabel()->isVisible());
}
