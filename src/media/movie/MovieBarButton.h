#pragma once
// A button of the movie control's bar: the classic raised face with a small black glyph
// (play, pause, stop, sound on, sound off, softer, louder, captions on, captions off), sunken
// while pressed, the glyph embossed grey when disabled. Tab reaches it, and while keys are in
// use it shows the focus by a ring.

#include <QAbstractButton>

namespace media {

class MovieBarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { Play, Pause, Stop, Sound, Muted, Softer, Louder, Captions, CaptionsOff };

    MovieBarButton(Glyph glyph, QWidget* parent = nullptr);

    Glyph glyph() const { return shown; }
    void setGlyph(Glyph glyph);

    // Narrow enough that four of them leave the position bar its room in the pane.
    QSize sizeHint() const override { return {20, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph shown;
};

} // namespace media
