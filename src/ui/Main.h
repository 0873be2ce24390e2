#pragma once
// The main window: the start picture with its two language buttons, the selection pictures
// with their hot spots, the playback panel, Back and Close, and the side movie pane, all
// built from the stored form Main.ui. Screens exist only as the visibility of element
// groups; the state is three private members. Beside the mouse and touch, keys, screen
// readers and the kiosk's own voice reach every control through the window's guide
// (Guide.h); for a mouse or touch visitor it changes nothing.

#include "Form.h"
#include "ui_Main.h"

#include "ClipCatalogue.h"
#include "VisitorVolume.h"

#include <QPointer>

#include <optional>
#include <string>

namespace ui {
class Guide;
class KeyConfirmation;
enum class ScreenLanguage;
} // namespace ui

class TForm1 : public TForm, private Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* Owner);
    ~TForm1() override;

    // The program directory, without a trailing separator unless it is the root.
    const std::string& programDir() const { return appDir; }

    // Test seam: runs at the start of the constructor body with the form in hand; a test
    // makes construction fail by throwing from it. Never set by the program itself.
    static inline void (*constructionProbe)(TForm1* form) = nullptr;

    friend class TForm1Inspector;

public slots:
    void Timer1Timer(QObject* Sender);
    void womanImageClick(QObject* Sender);
    void manImageClick(QObject* Sender);
    void childbabyImageClick(QObject* Sender);
    void backClick(QObject* Sender);
    void titleClick(QObject* Sender);
    void FormResize(QObject* Sender);
    void closeClick(QObject* Sender);
    void b_koreanClick(QObject* Sender);
    void b_englishClick(QObject* Sender);

protected:
    // C switches the panel's captions off and on, for this clip and the next.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The Close button's name shadows QWidget::close(), which this window never calls.
    using Ui::TForm1::close;

    // The element groups, each switched as a whole in its members' order.
    void setStartGroupVisible(bool visible);
    void setKoreanSelectionVisible(bool visible);
    void setEnglishSelectionVisible(bool visible);
    void setSelectionVisible(bool visible); // the current language's
    void setPlaybackVisible(bool visible);
    void setBackEnabled(bool enabled);

    // Navigation.
    struct AwaitedClip {
        media::Clip clip;
        media::Language language;
    };
    std::optional<AwaitedClip> awaitedClip() const; // none while playState is 0 or unknown
    media::Language currentLanguage() const;
    void chooseLanguage(bool korean);
    void startCategory(int state, media::Clip clip, QObject* hotSpot);
    void startClip(media::Clip clip); // file name, open, play; an open failure throws

    // Keys and voice.
    void setUpGuide();
    QWidget* firstHotSpot() const; // of the current language's selection
    ui::ScreenLanguage screenLanguage() const;
    QString clipName(media::Clip clip) const; // as the screen calls it
    void closeAskedChanged(bool asking);
    ui::Guide* guide = nullptr;
    ui::KeyConfirmation* closeConfirmation = nullptr; // Close by keys asks first
    // The start screen left a minute without a key or a touch ends the visit (quietCheck).
    unsigned long long quietPresses = 0;
    int quietChecks = 0;
    void quietCheck();
    // Softer and louder, by keys or the side pane's buttons; back to the start when a visit
    // is over.
    ui::VisitorVolume volume;
    void changeVolume(bool louder);
    void resetVolume();
    void applyVolume();
    QString closeCaption, closeDescription; // Close's own, while it asks
    QPointer<QWidget> chosen;               // the control that started what is on screen, for Back

    int playState = 0;
    std::string appDir;
    bool koreanMode = true;
};

// The main window, assigned before its constructor body runs.
extern TForm1* Form1;
