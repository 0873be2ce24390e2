#include "MediaPlayer.h"

#include "Exception.h"

// TODO issue 3: the engine. Until it lands every open reports that clips cannot play.

namespace media::engine {
class Playback {};
}

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : QWidget(parent)
{}

TMediaPlayer::~TMediaPlayer() = default;

QWidget* TMediaPlayer::displayElement() const
{
    return parentWidget() ? parentWidget()->findChild<QWidget*>(displayName) : nullptr;
}

void TMediaPlayer::Open()
{
    throw Exception("Cannot open " + QString::fromStdString(fileName) + ": clip playback is not built yet");
}

void TMediaPlayer::Play() {}

std::optional<std::int64_t> TMediaPlayer::Position() const { return std::nullopt; }

void TMediaPlayer::Close() { playback.reset(); }
