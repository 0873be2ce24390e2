/*
 * Wraps one engine Playback for the window's clip player and draws nothing itself: the clip
 * appears in a separate display element found by name under the player's parent. Open closes any
 * clip, finds the display, follows its showing and hiding to decide whether the playback is heard,
 * picks the caption language from the file name and opens the file into the display. setClock
 * closes the clip and remakes the playback, carrying the captions setting over.
 */
#include "MediaPlayer.h"

#include "ClipCatalogue.h"
#include "Clock.h"
#include "Exception.h"
#include "Playback.h"

#include <QEvent>

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : QWidget(parent) {
    makePlayback(nullptr);
    // Hidden from the start; setVisible keeps it so.
    QWidget::setVisible(false);
}

void TMediaPlayer::makePlayback(std::shared_ptr<media::engine::Clock> clock) {
    // On the first call no playback exists yet, so captions start on.
    const bool captionsOn = !playback || playback->captionsOn();
    playback = std::make_unique<media::engine::Playback>(std::move(clock));
    playback->setCaptionsOn(captionsOn);
    playback->setLeadsSound(true);
}

void TMediaPlayer::followDisplay(QWidget* display) {
    // Following the same display again keeps a single filter; a new display drops the filter from
    // the old one.
    if (followed != display) {
        if (followed)
            followed->removeEventFilter(this);
        followed = display;
        display->installEventFilter(this);
    }
    // Heard only while the display would be visible within its window, even before the window
    // itself is shown.
    playback->setAudible(display->isVisibleTo(display->window()));
}

bool TMediaPlayer::eventFilter(QObject* watched, QEvent* event) {
    // Explicit showing and hiding, whether or not the window itself is on screen yet.
    if (watched == followed &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        playback->setAudible(followed->isVisibleTo(followed->window()));
    return QWidget::eventFilter(watched, event);
}

TMediaPlayer::~TMediaPlayer() {
    Close();
}

void TMediaPlayer::setVisible(bool) {
    // The component only ever shows its clip in the display element.
    QWidget::setVisible(false);
}

QWidget* TMediaPlayer::displayElement() const {
    QWidget* parent = parentWidget();
    // Without a parent or a name there is nothing to search.
    if (!parent || displayName.isEmpty())
        return nullptr;
    // A direct sibling wins over a deeper widget of the same name.
    if (auto* sibling = parent->findChild<QWidget*>(displayName, Qt::FindDirectChildrenOnly))
        return sibling;
    return parent->findChild<QWidget*>(displayName);
}

void TMediaPlayer::setClock(std::shared_ptr<media::engine::Clock> clock) {
    Close();
    makePlayback(std::move(clock));
}

void TMediaPlayer::Open() {
    Close();
    QWidget* display = displayElement();
    // Throws after any earlier clip has already been closed.
    if (!display)
        throw Exception("Cannot open " + QString::fromStdString(fileName) +
                        ": the player has no display element" +
                        (displayName.isEmpty() ? QString() : " named " + displayName));
    followDisplay(display);
    playback->setCaptionLanguage(std::string(media::languageCode(media::clipLanguage(fileName))));
    playback->open(fileName, display);
}

void TMediaPlayer::setCaptionsOn(bool on) {
    playback->setCaptionsOn(on);
}

bool TMediaPlayer::CaptionsOn() const {
    return playback->captionsOn();
}

void TMediaPlayer::Play() {
    playback->play();
}

std::optional<std::int64_t> TMediaPlayer::Position() const {
    return playback->position();
}

bool TMediaPlayer::AtEnd() const {
    return playback->atEnd();
}

void TMediaPlayer::Close() {
    playback->close();
}
