// Touch on the real form: a tap on each painted button and label, on Back and on Close does
// exactly what a click there does (the same handler, the same resulting screen and state);
// a finger that drags, and a tap where nothing takes clicks, do nothing. Touches go through
// the window system as a touch screen's do.

#include "FormFixture.h"

#include "Image.h"
#include "MediaPlayer.h"
#include "SpeedButton.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QStyleHints>

#include <map>
#include <memory>
#include <string>
#include <vector>

class TForm1Inspector {
public:
    static void usePlayer(TForm1* form, TMediaPlayer* player) {
        form->MediaPlayer1->setObjectName("replacedPlayer");
        form->MediaPlayer1 = player;
    }
    static int playState(const TForm1* form) { return form->playState; }
    // The screens as the navigation leaves them, set directly.
    static void showSelection(TForm1* form, bool korean) {
        form->koreanMode = korean;
        form->setStartGroupVisible(false);
        form->setSelectionVisible(true);
        form->setBackEnabled(true);
    }
};

namespace {

// Opens nothing: the test is about which handler runs, not about clips.
class SilentPlayer : public TMediaPlayer {
public:
    using TMediaPlayer::TMediaPlayer;
    void Open() override { opened.push_back(FileName()); }
    void Play() override {}
    std::optional<std::int64_t> Position() const override { return 0; }
    void Close() override {}
    std::vector<std::string> opened;
};

enum class Screen { Start, KoreanSelection, EnglishSelection };

struct Target {
    const char* element;
    Screen screen;
};

void PrintTo(const Target& target, std::ostream* os) {
    *os << target.element;
}

std::string printTarget(const ::testing::TestParamInfo<Target>& info) {
    static const char* const screens[] = {"onStart", "onKorean", "onEnglish"};
    return std::string(info.param.element) + "_" + screens[static_cast<int>(info.param.screen)];
}

const std::vector<Target> kTargets = {
    {"b_korean", Screen::Start},
    {"b_english", Screen::Start},
    {"close", Screen::Start},
    {"title", Screen::KoreanSelection},
    {"manImage", Screen::KoreanSelection},
    {"womanImage", Screen::KoreanSelection},
    {"childbabyImage", Screen::KoreanSelection},
    {"childbabyImage1", Screen::KoreanSelection},
    {"back", Screen::KoreanSelection},
    {"title_eng", Screen::EnglishSelection},
    {"manImage_eng", Screen::EnglishSelection},
    {"womanImage_eng", Screen::EnglishSelection},
    {"childbabyImage_eng", Screen::EnglishSelection},
    {"childbabyImage1_eng", Screen::EnglishSelection},
    {"back", Screen::EnglishSelection},
};

// Everything a click can change: which elements show, Back's state, the navigation state,
// the clips asked for, the errors shown, and which elements reported a click.
struct Outcome {
    std::map<std::string, bool> visible;
    bool backEnabled = false;
    int playState = 0;
    std::vector<std::string> opened;
    QStringList errors;
    std::map<std::string, int> clicks;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "playState " << o.playState << ", back " << (o.backEnabled ? "on" : "off")
        << ", clicks:";
    for (const auto& [name, n] : o.clicks)
        if (n)
            *os << " " << name << "x" << n;
    *os << ", shown:";
    for (const auto& [name, shown] : o.visible)
        if (shown)
            *os << " " << name;
    *os << ", opened " << o.opened.size();
}

class Touch : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        prepare();
    }

    // A fresh window showing the screen, with a player that opens nothing.
    void renew(Screen screen) {
        spies.clear();
        delete form;
        Form1 = nullptr;
        errors.clear();
        Application->CreateForm(Form1);
        form = Form1;
        prepare();
        if (screen != Screen::Start)
            TForm1Inspector::showSelection(form, screen == Screen::KoreanSelection);
        QCoreApplication::processEvents();
    }

    void prepare() {
        player = new SilentPlayer(form);
        player->setObjectName("MediaPlayer1");
        player->hide();
        TForm1Inspector::usePlayer(form, player);
        showWithOuterSize(1288, 1002);
        // Every element with a click handler, so a test sees which one (if any) reported a
        // click. Pictures without one report clicks to nobody.
        for (const Target& target : kTargets) {
            const std::string name = target.element;
            if (auto* image = form->findChild<TImage*>(QString::fromStdString(name)))
                spies[name] = std::make_unique<QSignalSpy>(image, &TImage::onClick);
            else if (auto* button = form->findChild<TSpeedButton*>(QString::fromStdString(name)))
                spies[name] = std::make_unique<QSignalSpy>(button, &TSpeedButton::onClick);
        }
        ASSERT_EQ(spies.size(), 14u);
    }

    Outcome outcome() const {
        Outcome o;
        // The side pane's insides change on their own time (its message appears once its
        // clip has been looked for), so only the pane itself counts.
        const QWidget* pane = form->findChild<QWidget*>(QStringLiteral("ActiveMovie1"));
        for (QWidget* w : form->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && !(pane && pane->isAncestorOf(w)))
                o.visible[w->objectName().toStdString()] = w->isVisible();
        o.backEnabled = element("back")->isEnabled();
        o.playState = TForm1Inspector::playState(form);
        o.opened = player->opened;
        o.errors = errors;
        for (const auto& [name, spy] : spies)
            o.clicks[name] = static_cast<int>(spy->count());
        return o;
    }

    // One finger down at `from`, moved in steps to `to`, lifted there.
    void touch(QPoint from, QPoint to) {
        QWindow* window = form->windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::touchEvent(window, device).press(0, from, window);
        const int steps = from == to ? 0 : 4;
        for (int i = 1; i <= steps; ++i)
            QTest::touchEvent(window, device).move(0, from + (to - from) * i / steps, window);
        QTest::touchEvent(window, device).release(0, to, window);
        QCoreApplication::processEvents();
    }
    void tap(QPoint at) { touch(at, at); }

    static inline QPointingDevice* device = QTest::createTouchDevice();
    SilentPlayer* player = nullptr;
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
};

class TouchOnTarget : public Touch, public ::testing::WithParamInterface<Target> {};

TEST_P(TouchOnTarget, aTapDoesWhatAClickDoes) {
    const Target& target = GetParam();
    renew(target.screen);
    const Outcome before = outcome();
    tap(centreOf(target.element));
    const Outcome tapped = outcome();
    EXPECT_EQ(tapped.clicks.at(target.element), 1) << "the tap did not reach its handler";

    renew(target.screen);
    clickAt(centreOf(target.element));
    const Outcome clicked = outcome();
    EXPECT_EQ(tapped, clicked);
    EXPECT_NE(tapped, before);
}

TEST_P(TouchOnTarget, aDragDoesNothing) {
    const Target& target = GetParam();
    renew(target.screen);
    const Outcome before = outcome();
    // Farther than the drag distance, across the element and beyond it.
    const int distance = 3 * QGuiApplication::styleHints()->startDragDistance() + 10;
    const QPoint from = centreOf(target.element);
    touch(from, from + QPoint(distance, 0));
    EXPECT_EQ(outcome(), before);
    // Out and back again to where the finger came down is still a drag.
    touch(from, from + QPoint(0, distance));
    EXPECT_EQ(outcome(), before);
}

INSTANTIATE_TEST_SUITE_P(Elements, TouchOnTarget, ::testing::ValuesIn(kTargets), printTarget);

TEST_F(Touch, aTapWhereNothingTakesClicksDoesNothing) {
    for (Screen screen : {Screen::Start, Screen::KoreanSelection, Screen::EnglishSelection}) {
        renew(screen);
        const Outcome before = outcome();
        tap({8, 8});                               // the bare backdrop
        tap(centreOf("control") - QPoint(300, 0)); // the painted picture beside the labels
        tap(centreOf("ActiveMovie1") + QPoint(300, 0));
        EXPECT_EQ(outcome(), before);
    }
}

TEST_F(Touch, aTapOnBackWhileItIsDisabledDoesNothing) {
    renew(Screen::Start);
    const Outcome before = outcome();
    tap(centreOf("back"));
    EXPECT_EQ(outcome(), before);
}

TEST_F(Touch, aButtonGoesDownUnderTheFingerAndUpWhenItLifts) {
    renew(Screen::KoreanSelection);
    auto* back = element<TSpeedButton>("back");
    QWindow* window = form->windowHandle();
    const QPoint at = centreOf("back");
    QTest::touchEvent(window, device).press(0, at, window);
    EXPECT_TRUE(back->isDown());
    QTest::touchEvent(window, device).release(0, at, window);
    EXPECT_FALSE(back->isDown());
}

} // namespace
