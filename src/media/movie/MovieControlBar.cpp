/*
 * Builds the bar's row of parts and keeps them in step with the Status the movie control hands it.
 * setStatus stores that status, enables or disables the parts, swaps glyphs and accessible names,
 * and moves the position bar and the time text. Button clicks are passed straight on as the bar's
 * own signals, so the control decides what each does. showLevel swaps the time label for the level
 * meter, and the single-shot levelShown timer swaps them back. arrange lays the parts out by hand
 * on every resize, and a language change names the parts again and reapplies the stored status.
 */
#include "MovieControlBar.h"

#include "MovieBarButton.h"
#include "MovieLevelMeter.h"
#include "MovieTrackBar.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace media {

namespace {
// Space around the parts inside the bar; with kHeight 26 it leaves buttons 22 pixels high.
constexpr int kMargin = 2;
// Space between the last button and the position bar, and between the position bar and the time;
// the level meter is also inset by it on its left.
constexpr int kGap = 4;

// Whole seconds as m:ss, with negatives reading 0:00 and minutes growing past two digits, so 3725
// s reads 62:05.
QString clockText(double seconds) {
    // A hair of slack so a length of exactly 33 s computed from frames reads 0:33.
    const auto whole = static_cast<long long>(std::floor(std::max(0.0, seconds) + 1e-6));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// The status comes with every picture the pane shows, and Qt 6.4 tells assistive
// technologies of every setAccessibleName, changed or not. A screen reader flooded with
// names that did not change drops what matters: Orca prunes the program's notifications
// once fifty events wait in its queue.
void nameButton(MovieBarButton* button, const QString& name) {
    // Tooltip and accessible name are set together, so comparing the name alone also tells whether
    // the tooltip is current.
    if (button->accessibleName() == name)
        return;
    button->setToolTip(name);
    button->setAccessibleName(name);
}
} // namespace

// Every part is made a child of the bar, so Qt deletes them with it and the raw pointers are never
// freed here.
MovieControlBar::MovieControlBar(QWidget* parent)
    : QWidget(parent)
    , play(new MovieBarButton(MovieBarButton::Glyph::Play, this))
    , stop(new MovieBarButton(MovieBarButton::Glyph::Stop, this))
    , mute(new MovieBarButton(MovieBarButton::Glyph::Sound, this))
    , softer(new MovieBarButton(MovieBarButton::Glyph::Softer, this))
    , louder(new MovieBarButton(MovieBarButton::Glyph::Louder, this))
    , captions(new MovieBarButton(MovieBarButton::Glyph::Captions, this))
    , track(new MovieTrackBar(this))
    , time(new QLabel(this))
    , meter(new MovieLevelMeter(this)) {
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Object names let each part be found with findChild.
    play->setObjectName(QStringLiteral("playButton"));
    stop->setObjectName(QStringLiteral("stopButton"));
    mute->setObjectName(QStringLiteral("muteButton"));
    captions->setObjectName(QStringLiteral("captionsButton"));
    track->setObjectName(QStringLiteral("positionBar"));
    time->setObjectName(QStringLiteral("timeLabel"));
    softer->setObjectName(QStringLiteral("softerButton"));
    louder->setObjectName(QStringLiteral("louderButton"));
    meter->setObjectName(QStringLiteral("levelMeter"));
    // The meter only appears through showLevel; until then the time label holds that place.
    meter->hide();
    levelShown.setObjectName(QStringLiteral("levelShown"));
    // Single-shot, so one timeout after the last showLevel puts the time back; starting it again
    // while it runs restarts the count.
    levelShown.setSingleShot(true);
    levelShown.setInterval(kLevelShownMs);
    connect(&levelShown, &QTimer::timeout, this, [this] {
        meter->hide();
        time->show();
    });
    // Named before the first setStatus, which names only the play, sound and captions toggles.
    nameParts();
    time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(play, &QAbstractButton::clicked, this, &MovieControlBar::playPauseClicked);
    connect(stop, &QAbstractButton::clicked, this, &MovieControlBar::stopClicked);
    connect(mute, &QAbstractButton::clicked, this, &MovieControlBar::muteClicked);
    connect(softer, &QAbstractButton::clicked, this, &MovieControlBar::softerClicked);
    connect(louder, &QAbstractButton::clicked, this, &MovieControlBar::louderClicked);
    connect(captions, &QAbstractButton::clicked, this, &MovieControlBar::captionsClicked);
    // An empty Status starts the bar closed: play, stop, captions, the position bar and the time
    // disabled, and the time reading 0:00 / 0:00.
    setStatus({});
}

// For example, 3.4 s of 33 s reads 0:03 / 0:33.
QString MovieControlBar::timeText(double elapsedSeconds, double lengthSeconds) {
    return clockText(elapsedSeconds) + QStringLiteral(" / ") + clockText(lengthSeconds);
}

// Only the parts whose names never change are named here; play, sound and captions change name
// with their state, so setStatus names them.
void MovieControlBar::nameParts() {
    nameButton(stop, tr("Stop"));
    stop->setAccessibleDescription(tr("Stops the film and goes back to its start."));
    play->setAccessibleDescription(tr("Plays or pauses the film in the side pane."));
    mute->setAccessibleDescription(tr("Switches the side pane's sound off or on."));
    nameButton(softer, tr("Softer"));
    softer->setAccessibleDescription(tr("Turns the sound of the films and the voice down."));
    nameButton(louder, tr("Louder"));
    louder->setAccessibleDescription(tr("Turns the sound of the films and the voice up."));
    meter->setAccessibleName(tr("Volume"));
    captions->setAccessibleDescription(tr("Switches the side pane's captions off or on."));
    track->setAccessibleName(tr("Position"));
    track->setAccessibleDescription(tr("Where the side pane's film is, in seconds."));
}

// The fixed names are translated again, and reapplying the stored status renames the
// state-dependent toggles, since nameButton now sees different text.
void MovieControlBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        nameParts();
        setStatus(shown);
    }
    QWidget::changeEvent(event);
}

// Kept in shown so a language change can apply the same state again.
void MovieControlBar::setStatus(const Status& status) {
    shown = status;
    play->setEnabled(status.open);
    stop->setEnabled(status.open);
    // Sound can be switched off and on whether or not a clip is open: it holds for the next.
    mute->setGlyph(status.muted ? MovieBarButton::Glyph::Muted : MovieBarButton::Glyph::Sound);
    // The name offers the action a click takes: while muted it reads Sound on.
    nameButton(mute, status.muted ? tr("Sound on") : tr("Sound off"));
    // Captions work only when a clip is open and has captions; the glyph still follows captionsOn
    // either way.
    captions->setEnabled(status.open && status.captions);
    captions->setGlyph(status.captionsOn ? MovieBarButton::Glyph::Captions
                                         : MovieBarButton::Glyph::CaptionsOff);
    nameButton(captions, status.captionsOn ? tr("Captions off") : tr("Captions on"));
    track->setEnabled(status.open);
    time->setEnabled(status.open);
    play->setGlyph(status.playing ? MovieBarButton::Glyph::Pause : MovieBarButton::Glyph::Play);
    nameButton(play, status.playing ? tr("Pause") : tr("Play"));
    track->setFramesPerSecond(status.framesPerSecond);
    // The range is at least the position, so a position past a short or unknown length is not
    // clamped back: with length 0 and position 50 the range becomes 50 and the thumb sits at the
    // right end.
    track->setRange(std::max(status.length, status.position));
    track->setValue(status.position);
    const double fps = status.framesPerSecond;
    // Without an open clip or a known rate the time reads 0:00 / 0:00 rather than dividing by a
    // zero rate.
    const QString text = status.open && fps > 0
                             ? timeText(status.position / fps, status.length / fps)
                             : timeText(0, 0);
    // Comparing first leaves the label untouched on the many pictures where the whole second has
    // not changed.
    if (time->text() != text)
        time->setText(text);
}

// The description reads like "3 of 10"; calling again while the meter shows restarts the full
// kLevelShownMs.
void MovieControlBar::showLevel(int step, int steps) {
    meter->setLevel(step, steps);
    meter->setAccessibleDescription(tr("%1 of %2").arg(step).arg(steps));
    time->hide();
    meter->show();
    levelShown.start();
}

// Buttons sit edge to edge from the left, each as wide as the play button's size hint; the time is
// pinned to the right edge and the position bar takes what lies between.
void MovieControlBar::arrange() {
    const int buttonHeight = kHeight - 2 * kMargin;
    const QSize button(play->sizeHint().width(), buttonHeight);
    play->setGeometry(QRect(QPoint(kMargin, kMargin), button));
    stop->setGeometry(QRect(QPoint(play->geometry().right() + 1, kMargin), button));
    mute->setGeometry(QRect(QPoint(stop->geometry().right() + 1, kMargin), button));
    softer->setGeometry(QRect(QPoint(mute->geometry().right() + 1, kMargin), button));
    louder->setGeometry(QRect(QPoint(softer->geometry().right() + 1, kMargin), button));
    captions->setGeometry(QRect(QPoint(louder->geometry().right() + 1, kMargin), button));

    // The time keeps room for the widest text it shows in an hour-long clip.
    const int timeWidth =
        time->fontMetrics().horizontalAdvance(QStringLiteral("00:00 / 00:00")) + 2;
    // On a narrow bar the time starts right after the captions button instead of overlapping it,
    // and the position bar's width then falls to 0.
    const int timeLeft = std::max(captions->geometry().right() + 1, width() - kMargin - timeWidth);
    time->setGeometry(timeLeft, kMargin, width() - kMargin - timeLeft, buttonHeight);
    // The meter fills the time's place, less kGap on the left and 3 pixels top and bottom, so
    // swapping them does not move anything else.
    meter->setGeometry(time->geometry().adjusted(kGap, 3, 0, -3));

    const int trackLeft = captions->geometry().right() + 1 + kGap;
    track->setGeometry(trackLeft, kMargin, std::max(0, timeLeft - kGap - trackLeft), buttonHeight);
}

// Base handler first, then the parts are placed for the new width.
void MovieControlBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void MovieControlBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Active, QPalette::Button));
    // A highlight along the top sets the bar off from the picture above it.
    painter.setPen(pal.color(QPalette::Active, QPalette::Light));
    painter.drawLine(rect().topLeft(), rect().topRight());
}

} // namespace media
