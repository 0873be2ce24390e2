#include "Guide.h"

#include "Accessible.h"
#include "InputMode.h"
#include "KeyNavigation.h"
#include "ScreenReader.h"
#include "Speech.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

#include <cstring>
#include <optional>
#include <utility>

namespace ui {

namespace {

QString playing(const QString& name, ScreenLanguage language) {
    return language == ScreenLanguage::Korean ? QStringLiteral("재생 중: %1").arg(name)
                                              : QStringLiteral("Playing: %1").arg(name);
}

QString atStartInOwnWords(ScreenLanguage language) {
    return language == ScreenLanguage::Korean ? QStringLiteral("처음 화면입니다.")
                                              : QStringLiteral("Back at the start.");
}

QString ended(const QString& name, ScreenLanguage language) {
    return language == ScreenLanguage::Korean
               ? QStringLiteral("%1 영상이 끝났습니다. 한국어 선택 화면입니다.").arg(name)
               : QStringLiteral("%1 has ended. English selection.").arg(name);
}

QString atSelection(ScreenLanguage language) {
    return language == ScreenLanguage::Korean ? QStringLiteral("한국어 선택 화면으로 돌아왔습니다.")
                                              : QStringLiteral("Back at the English selection.");
}

// The start screen is both languages', and so is what is said of it.
const QString kAtStart = QStringLiteral("처음 화면입니다. 언어를 고르세요. "
                                        "Back at the start. Choose your language.");

bool isRepeatKey(const QKeyEvent& key) {
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    return key.key() == Qt::Key_R || (keypad && key.key() == Qt::Key_Asterisk);
}

bool isDescribeKey(const QKeyEvent& key) {
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    // The keypad's point is Delete while Num Lock is off, and a comma in some layouts.
    return key.key() == Qt::Key_D ||
           (keypad && (key.key() == Qt::Key_Period || key.key() == Qt::Key_Delete ||
                       key.key() == Qt::Key_Comma));
}

bool isSilenceKey(const QKeyEvent& key) {
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    return key.key() == Qt::Key_Control || (keypad && key.key() == Qt::Key_Slash);
}

// Softer is minus, louder plus, wherever the keyboard has them; = is the plus key unshifted.
std::optional<bool> volumeKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Minus:
    case Qt::Key_VolumeDown:
        return false;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_VolumeUp:
        return true;
    default:
        return std::nullopt;
    }
}

// The side pane's words (media::MovieControlBar's) in Korean.
struct PaneWord {
    const char* english;
    const char* korean;
};
constexpr PaneWord kPaneWords[] = {
    {"Play", "재생"},
    {"Pause", "일시 정지"},
    {"Stop", "정지"},
    {"Sound off", "소리 끔"},
    {"Sound on", "소리 켬"},
    {"Captions off", "자막 끔"},
    {"Captions on", "자막 켬"},
    {"Position", "위치"},
    {"Plays or pauses the film in the side pane.", "옆 화면의 영상을 재생하거나 일시 정지합니다."},
    {"Stops the film and goes back to its start.", "옆 화면의 영상을 멈추고 처음으로 돌아갑니다."},
    {"Switches the side pane's sound off or on.", "옆 화면의 소리를 끄거나 켭니다."},
    {"Switches the side pane's captions off or on.", "옆 화면의 자막을 끄거나 켭니다."},
    {"Where the side pane's film is, in seconds.", "옆 화면 영상의 위치, 초 단위입니다."},
    {"Softer", "소리 작게"},
    {"Louder", "소리 크게"},
    {"Turns the sound of the films and the voice down.", "영상과 안내 음성의 소리를 줄입니다."},
    {"Turns the sound of the films and the voice up.", "영상과 안내 음성의 소리를 키웁니다."},
    {"Volume", "음량"},
    {"%1 of %2", "%2단계 중 %1단계"},
};

} // namespace

QString closeQuestion(ScreenLanguage language) {
    return language == ScreenLanguage::Korean
               ? QStringLiteral("프로그램을 끝내려면 5초 안에 Enter를 한 번 더 누르십시오.")
               : QStringLiteral("To end the program, press Enter again within five seconds.");
}

Guide::Guide(QWidget* window, std::function<void()> stepBack)
    : QObject(window)
    , window(window) {
    keys = new platform::KeyNavigation(window, std::move(stepBack));
    notice = new platform::Announcement(window);
    notice->setObjectName(QStringLiteral("announcement"));
    reader = new platform::ScreenReader(this);
    connect(&platform::InputMode::instance(), &platform::InputMode::changed, this,
            &Guide::keysInUseChanged);
    connect(reader, &platform::ScreenReader::runningChanged, this, [this](bool running) {
        // The screen reader has said where the focus is: the first Enter presses.
        keys->setPressOnFirstKey(running);
        if (running && voice)
            keysInUseChanged(false);
    });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusMoved(now); });
    // Installed after the key navigation's, so it sees each key first.
    qApp->installEventFilter(this);
}

Guide::~Guide() {
    if (paneInKorean)
        QCoreApplication::removeTranslator(&koreanPane);
}

QString Guide::KoreanPane::translate(const char* context, const char* sourceText, const char*,
                                     int) const {
    if (!context || !sourceText || std::strcmp(context, "media::MovieControlBar") != 0)
        return {};
    for (const PaneWord& word : kPaneWords)
        if (std::strcmp(sourceText, word.english) == 0)
            return QString::fromUtf8(word.korean);
    return {};
}

void Guide::useLanguage(ScreenLanguage language) {
    const bool korean = language == ScreenLanguage::Korean;
    if (korean == paneInKorean)
        return;
    paneInKorean = korean;
    if (korean)
        QCoreApplication::installTranslator(&koreanPane);
    else
        QCoreApplication::removeTranslator(&koreanPane);
}

// The voice's own keys act on what it says and go on their way: the first key of all still
// turns the voice on, and no control sees them as more than any other key.
bool Guide::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !window)
        return false;
    // Once a key, where it is first delivered: a key no widget takes goes on to the parents.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window.data();
    if (watched != target)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isSilenceKey(*key)) {
        hushed = true;
        hush();
        return false;
    }
    hushed = false;
    if (key->isAutoRepeat())
        return false;
    if (const auto louder = volumeKey(*key); louder && volumeKeys) {
        // The voice comes on with this key, so that it can say the level it set.
        hush();
        platform::InputMode::instance().keyUsed();
        volumeKeys(*louder);
        return false;
    }
    if (!voice)
        return false;
    // Whatever the key goes on to do, what was being said is cut: a visitor who knows the way
    // need not hear the whole of a screen's words or the keys again.
    hush();
    if (isRepeatKey(*key) && !lastWords.isEmpty())
        say(lastWords);
    else if (isDescribeKey(*key))
        say(pictureDescription(place));
    return false;
}

void Guide::hush() {
    focusToSpeak = false;
    if (!speech)
        return;
    speech->stop();
    emit silenced();
}

void Guide::keysInUseChanged(bool keysInUse) {
    const bool on = keysInUse && !reader->running();
    if (on == voice)
        return;
    voice = on;
    if (!voice) {
        if (speech)
            speech->stop();
        return;
    }
    if (!speech) {
        speech = std::make_unique<platform::Speech>();
        speech->setLevel(voiceLevel);
    }
    // The key that turned the voice on shows the ring: say where it is, on which screen, and
    // how to go on.
    orientNext = true;
    speakFocusSoon();
}

void Guide::focusMoved(QWidget* now) {
    if (quietFocus || !voice || !now || !window || now->window() != window)
        return;
    speakFocusSoon();
}

// Said from the event loop, once the event that moved the focus is over: a screen change
// moves the focus as it hides and shows groups, and then tells what happened itself.
void Guide::speakFocusSoon() {
    if (focusToSpeak)
        return;
    focusToSpeak = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const bool orient = std::exchange(orientNext, false);
            if (!focusToSpeak)
                return;
            focusToSpeak = false;
            QWidget* focus = window ? window->focusWidget() : nullptr;
            const QString name = focus ? nameOf(focus) : QString();
            if (!orient)
                say(name);
            else if (name.isEmpty())
                say(orientation(place, window->windowTitle()));
            else // the focus first, as for a screen change: it is what the key showed
                say(name + QStringLiteral(". ") + orientation(place, window->windowTitle()));
        },
        Qt::QueuedConnection);
}

QString Guide::nameOf(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

void Guide::say(const QString& text) {
    if (!voice || text.isEmpty())
        return;
    lastWords = text;
    if (hushed)
        return;
    emit spoken(text);
    speech->say(text);
}

void Guide::tell(const QString& text, QWidget* focus, const QString& spokenText,
                 const QString& words) {
    focusToSpeak = false;
    // Told before the focus moves: a screen reader that sees a new focus first may drop a
    // notification still waiting behind it.
    notice->announce(text);
    if (focus)
        focusQuietly(focus);
    // Where the focus is comes before the screen's words, so that a visitor who knows the
    // way can go on as soon as it is said.
    QStringList said{spokenText.isEmpty() ? text : spokenText};
    if (const QString where = focus ? nameOf(focus) : QString(); !where.isEmpty())
        said.push_back(where.endsWith(QLatin1Char('.')) ? where : where + QLatin1Char('.'));
    said.push_back(words);
    say(said.join(QLatin1Char(' ')).trimmed());
}

void Guide::clipStarting(media::Clip clip, const QString& name, ScreenLanguage language,
                         std::function<void()> play) {
    useLanguage(language);
    place = {Place::Screen::Playback, language, clip};
    focusToSpeak = false;
    // A screen reader hears the label's name; the voice says what the clip shows.
    notice->announce(playing(name, language));
    const quint64 generation = ++clipGeneration;
    if (!voice) {
        play();
        return;
    }
    say(playing(clipWords(clip, language), language));
    // Only the clip that was announced is started: a later one has replaced it by then.
    speech->afterSpeaking([this, generation, play = std::move(play)] {
        if (generation == clipGeneration)
            play();
    });
}

void Guide::clipEnded(const QString& name, ScreenLanguage language, QWidget* focus) {
    useLanguage(language);
    place = {Place::Screen::Selection, language};
    tell(ended(name, language), focus, {}, selectionWords(language));
}

void Guide::backAtSelection(ScreenLanguage language, QWidget* focus) {
    ++clipGeneration; // a clip still waiting for its words to end is not started any more
    useLanguage(language);
    place = {Place::Screen::Selection, language};
    tell(atSelection(language), focus, {}, selectionWords(language));
}

void Guide::backAtStart(QWidget* focus) {
    ++clipGeneration;
    useLanguage(ScreenLanguage::English);
    place = {Place::Screen::Start};
    // The voice says the start picture's words, which ask for the language themselves.
    tell(kAtStart, focus,
         atStartInOwnWords(ScreenLanguage::Korean) + QLatin1Char(' ') +
             atStartInOwnWords(ScreenLanguage::English),
         startWords(ScreenLanguage::Korean) + QLatin1Char(' ') +
             startWords(ScreenLanguage::English));
}

void Guide::closeAsked(ScreenLanguage language) {
    const QString text = closeQuestion(language);
    focusToSpeak = false;
    notice->announce(text);
    say(text);
}

void Guide::setPressCheck(std::function<bool(QWidget*)> check) {
    keys->setPressCheck(std::move(check));
}

void Guide::setVolumeKeys(std::function<void(bool)> change) {
    volumeKeys = std::move(change);
}

void Guide::volumeChanged(const QString& words) {
    focusToSpeak = false;
    notice->announce(words);
    say(words);
}

void Guide::setVoiceLevel(double decibels) {
    voiceLevel = decibels;
    if (speech)
        speech->setLevel(decibels);
}

void Guide::focusQuietly(QWidget* focus) {
    quietFocus = true;
    focus->setFocus(Qt::OtherFocusReason);
    quietFocus = false;
}

} // namespace ui
