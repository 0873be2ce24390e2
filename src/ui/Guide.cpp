#include "Guide.h"

#include "Accessible.h"
#include "InputMode.h"
#include "KeyNavigation.h"
#include "ScreenReader.h"
#include "Speech.h"

#include <QAccessible>
#include <QApplication>

namespace ui {

namespace {

QString playing(const QString& name, ScreenLanguage language) {
    return language == ScreenLanguage::Korean ? QStringLiteral("재생 중: %1").arg(name)
                                              : QStringLiteral("Playing: %1").arg(name);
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
}

Guide::~Guide() = default;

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
    if (!speech)
        speech = std::make_unique<platform::Speech>();
    // The key that turned the voice on shows the ring: say where it is.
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
            if (!focusToSpeak)
                return;
            focusToSpeak = false;
            if (QWidget* focus = window ? window->focusWidget() : nullptr)
                say(nameOf(focus));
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
    emit spoken(text);
    speech->say(text);
}

void Guide::tell(const QString& text, QWidget* focus) {
    focusToSpeak = false;
    // Told before the focus moves: a screen reader that sees a new focus first may drop a
    // notification still waiting behind it.
    notice->announce(text);
    if (focus)
        focusQuietly(focus);
    const QString where = focus ? nameOf(focus) : QString();
    say(where.isEmpty() ? text : text + QLatin1Char(' ') + where);
}

void Guide::clipStarting(const QString& name, ScreenLanguage language, std::function<void()> play) {
    const QString text = playing(name, language);
    focusToSpeak = false;
    notice->announce(text);
    const quint64 generation = ++clipGeneration;
    if (!voice) {
        play();
        return;
    }
    say(text);
    // Only the clip that was announced is started: a later one has replaced it by then.
    speech->afterSpeaking([this, generation, play = std::move(play)] {
        if (generation == clipGeneration)
            play();
    });
}

void Guide::clipEnded(const QString& name, ScreenLanguage language, QWidget* focus) {
    tell(ended(name, language), focus);
}

void Guide::backAtSelection(ScreenLanguage language, QWidget* focus) {
    tell(atSelection(language), focus);
}

void Guide::backAtStart(QWidget* focus) {
    tell(QStringLiteral("Back at the start. Choose your language."), focus);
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

void Guide::focusQuietly(QWidget* focus) {
    quietFocus = true;
    focus->setFocus(Qt::OtherFocusReason);
    quietFocus = false;
}

} // namespace ui
