#pragma once
// The window's guide for visitors who do not use the mouse: keys (KeyNavigation), a
// notification of every screen change and clip for screen readers (Announcement), and the
// kiosk's own voice (Speech), which speaks focus moves, screen changes, clip starts and ends
// once a key has been pressed, until a pointer or a tap is used again, and never while a
// screen reader runs, so nothing is said twice. With the voice on, a clip's sound waits for
// the voice to say what plays. A mouse or touch visitor meets none of it.
//
// The window tells the guide what happened in its own words (a clip started, ended, Back);
// the guide says it in the screen's language and moves the focus where a visitor expects it.
// The side pane's controls are named in the screen's language too (their names come through
// Qt's translation of the pane's words), so what the voice says of them and what a screen
// reader reads are the same words.
//
// Beyond what a screen reader is told, the voice orients (Narration.h): the key that turns it
// on says where the visitor is and which keys do what, each screen change adds the words its
// picture shows, and each clip start says what the clip shows. Any key cuts what is being
// said, so a visitor who knows the way need not wait for it. Keys that serve the voice alone:
//
//   R, keypad *          says the last words again
//   Control, keypad /    silences the voice until the next key
//   D, keypad . (Del)    describes the picture on screen (a clip playing: what it shows)
//
// Two more change how loud the kiosk is, clips and voice alike (VisitorVolume.h): minus (the
// keypad's too, and the keyboard's lower-volume key) is softer, plus or = (the keypad's plus,
// the raise-volume key) louder, one step a press; the window says the new level through
// volumeChanged() and shows it in the side pane's bar.
//
// GUI thread only.

#include "Narration.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {
class Announcement;
class KeyNavigation;
class ScreenReader;
class Speech;
} // namespace platform

namespace ui {

// What a visitor is asked when a key pressed Close: how to end the program.
QString closeQuestion(ScreenLanguage language);

class Guide : public QObject {
    Q_OBJECT
public:
    // `stepBack` is what Escape does.
    Guide(QWidget* window, std::function<void()> stepBack);
    ~Guide() override;

    // `clip`, called `name` (as its label is named), starts; `play` starts its sound and
    // pictures, after the voice has said so when it speaks.
    void clipStarting(media::Clip clip, const QString& name, ScreenLanguage language,
                      std::function<void()> play);
    // The clip ended by itself and the selection is up, the focus on `focus`.
    void clipEnded(const QString& name, ScreenLanguage language, QWidget* focus);
    // Back brought up the selection, or the start screen, the focus on `focus`.
    void backAtSelection(ScreenLanguage language, QWidget* focus);
    void backAtStart(QWidget* focus);
    // Focus for a screen that needs no words (the playback screen's Back).
    void focusQuietly(QWidget* focus);
    // Close was pressed by a key and waits for a second press: said and announced.
    void closeAsked(ScreenLanguage language);
    // Asked before a key presses a control; false holds the press back.
    void setPressCheck(std::function<bool(QWidget* control)> check);
    // What the softer and louder keys do (`louder` false for softer), once a press.
    void setVolumeKeys(std::function<void(bool louder)> change);
    // The level changed, or stayed at an end: `words` are said and announced.
    void volumeChanged(const QString& words);
    // How loud the voice speaks, in decibels over the speech service's own volume.
    void setVoiceLevel(double decibels);

    bool voiceOn() const { return voice; }

signals:
    // Every text handed to the voice, as it is handed (for tests and the curious).
    void spoken(const QString& text);
    // The voice was told to stop what it was saying: a key cut it, or its silence key.
    void silenced();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The side pane's words in Korean, for Qt's translation of them.
    class KoreanPane : public QTranslator {
    public:
        using QTranslator::QTranslator;
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* sourceText, const char* disambiguation,
                          int n) const override;
    };

    void useLanguage(ScreenLanguage language);
    // `text` is announced; the voice says `spokenText` (or `text`), where the focus is, and
    // then the screen's `words`.
    void tell(const QString& text, QWidget* focus, const QString& spokenText = {},
              const QString& words = {});
    void hush();
    void say(const QString& text);
    void keysInUseChanged(bool keys);
    void focusMoved(QWidget* now);
    void speakFocusSoon();
    static QString nameOf(QWidget* control);

    QPointer<QWidget> window;
    platform::KeyNavigation* keys = nullptr;
    platform::Announcement* notice = nullptr;
    platform::ScreenReader* reader = nullptr;
    std::unique_ptr<platform::Speech> speech; // made when the voice is first turned on
    bool voice = false;
    bool quietFocus = false;   // a focus move the guide makes and speaks of itself
    bool focusToSpeak = false; // the focused control's name is due to be said
    bool hushed = false;       // silenced by its key until the next key
    bool orientNext = false;   // the next focus said is the first of a visit: say where it is
    Place place;               // what is on screen, for orientation and the describe key
    QString lastWords;         // what the voice was last given, for the repeat key
    std::function<void(bool louder)> volumeKeys;
    double voiceLevel = 0.0;
    quint64 clipGeneration = 0;
    KoreanPane koreanPane;
    bool paneInKorean = false;
};

} // namespace ui
