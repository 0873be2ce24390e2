#include "Main.h"

#include "AMovie_OCX.h"
#include "Application.h"
#include "Engine.h"
#include "Geometry.h"
#include "Guide.h"
#include "InputMode.h"
#include "KeyConfirmation.h"
#include "MovieControlBar.h"
#include "ProgramPath.h"

#include <QFile>
#include <QKeyEvent>

namespace {
// The time a visitor has for the second press that ends the program by keys.
constexpr int kCloseConfirmMs = 5000;
// The start screen is looked at this often, and a visit counts as over after this many
// looks without a key or a touch: a minute.
constexpr int kQuietCheckMs = 5000;
constexpr int kQuietChecks = 12;
} // namespace

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* Owner)
    : TForm(Owner) {
    setupUi(this);
    if (constructionProbe)
        constructionProbe(this);

    appDir.clear();
    playState = 0;
    koreanMode = true;

    start->show();
    b_korean->show();
    b_english->show();
    setBackEnabled(false);
    MainImage->show();

    setKoreanSelectionVisible(false);
    setEnglishSelectionVisible(false);

    ShowPanel->hide();
    MediaPlayer1->hide();

    appDir = platform::directoryPart(platform::executablePath());

    // The side pane plays the Korean introduction on its own from now on. The path is bytes
    // as the file system holds them; the control takes text.
    const std::string introduction =
        media::clipPath(appDir, media::Clip::Introduction, media::Language::Korean);
    ActiveMovie1->setFileName(QFile::decodeName(QByteArray::fromStdString(introduction)));
    ActiveMovie1->Run();

    setUpGuide();
}

void TForm1::setUpGuide() {
    // Escape is Back, and only where Back can be clicked.
    guide = new ui::Guide(this, [this] {
        if (back->isVisible() && back->isEnabled())
            back->click();
    });
    // Reading order: the language buttons, each selection's labels as they are painted
    // (whole collection, man, woman, child, baby), Back, Close, then the side pane's bar.
    QList<QWidget*> order{
        b_korean,           b_english,           title,     manImage,     womanImage,
        childbabyImage,     childbabyImage1,     title_eng, manImage_eng, womanImage_eng,
        childbabyImage_eng, childbabyImage1_eng, back,      close};
    for (const char* name : {"playButton", "stopButton", "muteButton", "softerButton",
                             "louderButton", "captionsButton"})
        if (auto* paneButton = ActiveMovie1->findChild<QWidget*>(QLatin1String(name)))
            order.push_back(paneButton);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    guide->focusQuietly(b_korean);

    // A single Enter after a stray arrow must not end a kiosk: by keys, Close asks first.
    auto* timer = new TTimer(this);
    timer->setObjectName(QStringLiteral("closeConfirmTimer"));
    timer->setInterval(kCloseConfirmMs);
    closeConfirmation = new ui::KeyConfirmation(close, timer);
    connect(closeConfirmation, &ui::KeyConfirmation::armedChanged, this,
            &TForm1::closeAskedChanged);
    guide->setPressCheck(
        [this](QWidget* control) { return closeConfirmation->allowPress(control); });

    guide->setVolumeKeys([this](bool louder) { changeVolume(louder); });
    if (auto* bar = ActiveMovie1->findChild<media::MovieControlBar*>()) {
        connect(bar, &media::MovieControlBar::softerClicked, this, [this] { changeVolume(false); });
        connect(bar, &media::MovieControlBar::louderClicked, this, [this] { changeVolume(true); });
    }

    // A visitor who leaves the kiosk on its start screen leaves it to the next one: after a
    // minute there without a key or a touch, the voice and the ring go, as if a pointer had
    // taken over, so the next visitor's first key is met as the first one's was.
    auto* quiet = new TTimer(this);
    quiet->setObjectName(QStringLiteral("quietTimer"));
    quiet->setInterval(kQuietCheckMs);
    connect(quiet, &TTimer::onTimer, this, [this](QObject*) { quietCheck(); });
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // A key no control took comes here; C with no modifier is the captions' key, as in most
    // players. Held down, it switches once.
    if (event->key() == Qt::Key_C && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (!event->isAutoRepeat())
            MediaPlayer1->setCaptionsOn(!MediaPlayer1->CaptionsOn());
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

void TForm1::quietCheck() {
    platform::InputMode& mode = platform::InputMode::instance();
    const unsigned long long presses = mode.presses();
    // A visit leaves the keys in use, or a level of its own, whichever hand it used.
    const bool visitLeft = mode.keysInUse() || !volume.atDefault();
    if (!visitLeft || !b_english->isVisible() || presses != quietPresses) {
        quietPresses = presses;
        quietChecks = 0;
        return;
    }
    if (++quietChecks >= kQuietChecks) {
        quietChecks = 0;
        resetVolume();
        if (mode.keysInUse())
            mode.handBack();
    }
}

void TForm1::changeVolume(bool louder) {
    if (louder ? volume.louder() : volume.softer())
        applyVolume();
    if (auto* bar = ActiveMovie1->findChild<media::MovieControlBar*>())
        bar->showLevel(volume.step(), ui::VisitorVolume::kSteps);
    // The start screen is both languages'.
    const auto language =
        b_english->isVisible() ? std::nullopt : std::optional<ui::ScreenLanguage>(screenLanguage());
    guide->volumeChanged(ui::volumeWords(volume.step(), louder, language));
}

void TForm1::resetVolume() {
    if (volume.reset())
        applyVolume();
}

void TForm1::applyVolume() {
    media::engine::setSoundLevel(volume.decibels());
    guide->setVoiceLevel(volume.decibels());
}

void TForm1::closeAskedChanged(bool asking) {
    // Shown on Close itself, in its own area: nothing is laid over the pictures.
    if (asking) {
        closeCaption = close->text();
        closeDescription = close->accessibleDescription();
    }
    close->setText(asking ? QStringLiteral("Press again") : closeCaption);
    close->setAccessibleDescription(asking ? ui::closeQuestion(screenLanguage())
                                           : closeDescription);
    if (asking)
        guide->closeAsked(screenLanguage());
}

QWidget* TForm1::firstHotSpot() const {
    return koreanMode ? title : title_eng;
}

TForm1::~TForm1() {
    // The focus moves as the children go, and the question would end on a window half gone.
    delete closeConfirmation;
}

void TForm1::setStartGroupVisible(bool visible) {
    start->setVisible(visible);
    b_korean->setVisible(visible);
    b_english->setVisible(visible);
}

void TForm1::setKoreanSelectionVisible(bool visible) {
    SelectImage->setVisible(visible);
    title->setVisible(visible);
    womanImage->setVisible(visible);
    manImage->setVisible(visible);
    childbabyImage->setVisible(visible);
    childbabyImage1->setVisible(visible);
}

void TForm1::setEnglishSelectionVisible(bool visible) {
    SelectImage_eng->setVisible(visible);
    title_eng->setVisible(visible);
    womanImage_eng->setVisible(visible);
    manImage_eng->setVisible(visible);
    childbabyImage_eng->setVisible(visible);
    childbabyImage1_eng->setVisible(visible);
}

void TForm1::setSelectionVisible(bool visible) {
    if (koreanMode)
        setKoreanSelectionVisible(visible);
    else
        setEnglishSelectionVisible(visible);
}

void TForm1::setPlaybackVisible(bool visible) {
    ShowPanel->setVisible(visible);
}

void TForm1::setBackEnabled(bool enabled) {
    back->setEnabled(enabled);
}

void TForm1::FormResize(QObject*) {
    const QSize outer = Form1->outerSize();
    const int bw = outer.width() - geometry::kBackdropWidthInset;
    const int bh = outer.height() - geometry::kBackdropHeightInset;

    // The backdrop's height is set before its width, as the layout has always done.
    MainImage->resize(MainImage->width(), bh);
    MainImage->resize(bw, bh);

    // C++ integer division truncates toward zero, which is the halving the layout wants.
    const auto centre = [bw, bh](QWidget* w, QSize size) {
        w->move((bw - size.width()) / 2, w->y());
        w->move(w->x(), (bh - size.height()) / 2);
    };
    centre(control, control->size());
    centre(start, start->size());

    const auto place = [this](QWidget* w, const geometry::Spot& spot) {
        w->move(control->x() + spot.dx, w->y());
        w->move(w->x(), control->y() + spot.dy);
    };
    place(b_korean, geometry::kKoreanButton);
    place(b_english, geometry::kEnglishButton);

    centre(ShowPanel, ShowPanel->size());
    centre(SelectImage, SelectImage->size());
    // The English picture shares the Korean one's corner, whatever its own height.
    centre(SelectImage_eng, SelectImage->size());

    place(title, geometry::kTitle);
    place(manImage, geometry::kMan);
    place(womanImage, geometry::kWoman);
    place(childbabyImage, geometry::kChild);
    place(childbabyImage1, geometry::kBaby);
    place(title_eng, geometry::kTitleEng);
    place(manImage_eng, geometry::kManEng);
    place(womanImage_eng, geometry::kWomanEng);
    place(childbabyImage_eng, geometry::kChildEng);
    place(childbabyImage1_eng, geometry::kBabyEng);
    place(back, geometry::kBack);
    place(close, geometry::kClose);
}

void TForm1::closeClick(QObject*) {
    Application->Terminate();
}

void TForm1::b_koreanClick(QObject*) {
    chooseLanguage(true);
}

void TForm1::b_englishClick(QObject*) {
    chooseLanguage(false);
}

void TForm1::chooseLanguage(bool korean) {
    // A language chosen is a new visit, heard at the kiosk's own level.
    resetVolume();
    chosen = korean ? b_korean : b_english;
    koreanMode = korean;
    playState = korean ? 1 : 2;
    setBackEnabled(true);
    setPlaybackVisible(true);
    // The focus goes to Back before the start group hides: a focused control that hides hands
    // the focus on to the next in line, and a screen reader would read each out on the way.
    guide->focusQuietly(back);
    setStartGroupVisible(false);
    startClip(media::Clip::Introduction);
}

void TForm1::manImageClick(QObject* Sender) {
    startCategory(3, media::Clip::Man, Sender);
}

void TForm1::womanImageClick(QObject* Sender) {
    startCategory(4, media::Clip::Woman, Sender);
}

void TForm1::childbabyImageClick(QObject* Sender) {
    startCategory(5, media::Clip::ChildBaby, Sender);
}

void TForm1::titleClick(QObject* Sender) {
    startCategory(6, media::Clip::Whole, Sender);
}

void TForm1::startCategory(int state, media::Clip clip, QObject* hotSpot) {
    chosen = qobject_cast<QWidget*>(hotSpot);
    guide->focusQuietly(back);
    playState = state;
    setSelectionVisible(false);
    setPlaybackVisible(true);
    startClip(clip);
}

void TForm1::startClip(media::Clip clip) {
    MediaPlayer1->setFileName(media::clipPath(appDir, clip, currentLanguage()));
    MediaPlayer1->Open();
    guide->clipStarting(clip, clipName(clip), screenLanguage(), [this] { MediaPlayer1->Play(); });
}

ui::ScreenLanguage TForm1::screenLanguage() const {
    return koreanMode ? ui::ScreenLanguage::Korean : ui::ScreenLanguage::English;
}

QString TForm1::clipName(media::Clip clip) const {
    if (clip == media::Clip::Introduction)
        return koreanMode ? QStringLiteral("소개") : QStringLiteral("Introduction");
    // A category is started only from its label, and is called what the stored form names
    // that label (child and baby share one clip).
    return chosen ? chosen->accessibleName() : QString();
}

media::Language TForm1::currentLanguage() const {
    return koreanMode ? media::Language::Korean : media::Language::English;
}

void TForm1::backClick(QObject*) {
    // Each screen comes up and takes the focus before the one it replaces goes, so the focus
    // moves once, straight to its place (see chooseLanguage).
    if (playState != 0) {
        playState = 0;
        setSelectionVisible(true);
        QWidget* leading = chosen && chosen->isVisible() ? chosen.data() : firstHotSpot();
        guide->backAtSelection(screenLanguage(), leading);
    } else {
        setStartGroupVisible(true);
        guide->backAtStart(koreanMode ? b_korean : b_english);
        setBackEnabled(false);
        setSelectionVisible(false);
    }
    // The clip is neither stopped nor closed: it plays on unseen until the next one opens.
    setPlaybackVisible(false);
    MediaPlayer1->hide();
}

std::optional<TForm1::AwaitedClip> TForm1::awaitedClip() const {
    switch (playState) {
    case 1:
        return AwaitedClip{media::Clip::Introduction, media::Language::Korean};
    case 2:
        return AwaitedClip{media::Clip::Introduction, media::Language::English};
    case 3:
        return AwaitedClip{media::Clip::Man, currentLanguage()};
    case 4:
        return AwaitedClip{media::Clip::Woman, currentLanguage()};
    case 5:
        return AwaitedClip{media::Clip::ChildBaby, currentLanguage()};
    case 6:
        return AwaitedClip{media::Clip::Whole, currentLanguage()};
    default:
        return std::nullopt;
    }
}

void TForm1::Timer1Timer(QObject*) {
    const auto awaited = awaitedClip();
    if (!awaited)
        return;
    // Equality, not a lower bound: a clip whose end lies elsewhere never returns by itself.
    // The clip must also be at rest, or a longer clip would return whenever a tick fell
    // inside the one frame whose number is the mark. Rest is asked first: it holds for good
    // once reached, so the position read after it is the final one.
    const bool atRest = MediaPlayer1->AtEnd();
    const auto position = MediaPlayer1->Position();
    if (!atRest || position != media::endMark(awaited->clip, awaited->language))
        return;
    playState = 0;
    if (awaited->language == media::Language::Korean)
        setKoreanSelectionVisible(true);
    else
        setEnglishSelectionVisible(true);
    setPlaybackVisible(false);
    guide->clipEnded(clipName(awaited->clip), screenLanguage(), firstHotSpot());
}
