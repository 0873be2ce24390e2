/*
 * Stands a recording player in for the window's clip player and drives the window either by named
 * events or by key presses. Navigation::SetUp swaps the player in through TForm1Inspector, which
 * reads and sets the form's player, guide, play state, language and program directory. run() turns
 * each event word into a timer tick or an element click inside the application's guard, and
 * screen() and expectScreen() read the outcome back from which elements are visible. Keys sizes
 * and activates the window and waits for focus before any press, and words() splits the
 * space-separated event strings the tables use.
 */
#pragma once
// The window with a recording stand-in for its clip player, driven by named events (clicks
// on elements, ticks at a position) or by keys as the window system delivers them.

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

class RecordingPlayer : public TMediaPlayer {
public:
    using TMediaPlayer::TMediaPlayer;

    // The file name is recorded before the failure check, so a failed open still shows in opened.
    // isOpen is cleared first, so after the throw Position gives no value and AtEnd is false.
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
    // Each call is counted even when closed; queries is mutable so this const method can count,
    // and the tests use it to show that ticks outside playback ask nothing.
    std::optional<std::int64_t> Position() const override {
        ++queries;
        return isOpen ? std::optional<std::int64_t>(position) : std::nullopt;
    }
    // True only while open and after a "tick@N" event has set atRest; "playing@N" leaves it false.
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

inline const char* screenName(Screen s) {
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
    // Reached only for a value outside the enum's four.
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
        // A fixed directory lets the tests compare opened names as "/opt/vestora/<clip>".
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
            // rfind at 0 is a prefix test. "tick@494" sets position 494 and atRest true, since the
            // first character is 't'; "playing@849" sets 849 with atRest false; a bare "tick"
            // keeps both as they were.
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

    // Every name gets a "+" or "-" suffix for its visibility, not only the ones that disagree.
    std::vector<std::string> groupVisibility(const std::vector<const char*>& names) const {
        std::vector<std::string> wrong;
        for (const char* n : names)
            wrong.push_back(std::string(n) + (element(n)->isVisible() ? "+" : "-"));
        return wrong;
    }

    Screen screen() const {
        const auto visible = [this](const char* n) { return element(n)->isVisible(); };
        // The panel is checked first because it decides playback whatever else is visible; with
        // neither it nor "start" nor "SelectImage" visible, the English selection is assumed.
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
        // Back is disabled on the start screen only.
        EXPECT_EQ(element("back")->isEnabled(), !start);
        EXPECT_FALSE(element("MediaPlayer1")->isVisible());
        EXPECT_TRUE(element("MainImage")->isVisible());
        EXPECT_TRUE(element("close")->isVisible());
    }

    RecordingPlayer* player = nullptr;
};

// Words separated by spaces.
inline std::vector<std::string> words(const char* text) {
    std::vector<std::string> all;
    // Runs of spaces collapse, and an empty text gives an empty list, which the tables use for no
    // events.
    std::istringstream in(text);
    for (std::string word; in >> word;)
        all.push_back(word);
    return all;
}

class Keys : public Navigation {
protected:
    void SetUp() override {
        // What the voice would say is seen through the guide; nothing reaches the machine's
        // speech service.
        platform::Speech::useEngine({});
        Navigation::SetUp();
        // The outer size is set before activation so that clicks at element centres land on the
        // drawn layout.
        showWithOuterSize(1288, 1002);
        QApplication::setActiveWindow(form);
        // An ASSERT in SetUp ends the test early if no widget ever takes focus.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // With nothing focused the key goes to the form; processEvents lets queued handlers finish
        // before the caller checks.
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
