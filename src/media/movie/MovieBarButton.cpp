#include "MovieBarButton.h"

#include "FocusRing.h"

#include <QPainter>
#include <QPainterPath>
#include <qdrawutil.h>

namespace media {

namespace {

// The glyph's outline, centred on `centre`, in whole pixels so it stays crisp.
QPainterPath glyphPath(MovieBarButton::Glyph glyph, QPoint centre) {
    QPainterPath path;
    const int x = centre.x();
    const int y = centre.y();
    switch (glyph) {
    case MovieBarButton::Glyph::Play:
        path.moveTo(x - 3, y - 5);
        path.lineTo(x + 2, y);
        path.lineTo(x - 3, y + 5);
        path.closeSubpath();
        break;
    case MovieBarButton::Glyph::Pause:
        path.addRect(x - 4, y - 4, 3, 9);
        path.addRect(x + 1, y - 4, 3, 9);
        break;
    case MovieBarButton::Glyph::Stop:
        path.addRect(x - 4, y - 4, 8, 8);
        break;
    case MovieBarButton::Glyph::Captions:
    case MovieBarButton::Glyph::CaptionsOff:
        // A caption box: a frame with two rows of words, struck through when off.
        path.addRect(x - 6, y - 5, 13, 1);
        path.addRect(x - 6, y + 5, 13, 1);
        path.addRect(x - 6, y - 4, 1, 9);
        path.addRect(x + 6, y - 4, 1, 9);
        path.addRect(x - 4, y - 2, 9, 2);
        path.addRect(x - 4, y + 1, 6, 2);
        if (glyph == MovieBarButton::Glyph::CaptionsOff)
            for (int i = 0; i < 11; ++i)
                path.addRect(x - 5 + i, y + 4 - i * 8 / 10, 1, 1);
        break;
    case MovieBarButton::Glyph::Sound:
    case MovieBarButton::Glyph::Muted:
        // A loudspeaker: the box and its cone.
        path.addRect(x - 6, y - 2, 3, 5);
        path.moveTo(x - 3, y - 2);
        path.lineTo(x + 1, y - 6);
        path.lineTo(x + 1, y + 7);
        path.lineTo(x - 3, y + 3);
        path.closeSubpath();
        if (glyph == MovieBarButton::Glyph::Sound) {
            // Two waves, as short bars.
            path.addRect(x + 3, y - 1, 1, 3);
            path.addRect(x + 5, y - 3, 1, 7);
        } else {
            // A small cross where the waves would be.
            for (int i = 0; i < 5; ++i) {
                path.addRect(x + 2 + i, y - 2 + i, 1, 1);
                path.addRect(x + 6 - i, y - 2 + i, 1, 1);
            }
        }
        break;
    case MovieBarButton::Glyph::Softer:
    case MovieBarButton::Glyph::Louder:
        // A minus, and for louder a plus: the signs of the keys that do the same.
        path.addRect(x - 4, y - 1, 8, 2);
        if (glyph == MovieBarButton::Glyph::Louder) {
            path.addRect(x - 1, y - 4, 2, 3);
            path.addRect(x - 1, y + 1, 2, 3);
        }
        break;
    }
    return path;
}

} // namespace

MovieBarButton::MovieBarButton(Glyph glyph, QWidget* parent)
    : QAbstractButton(parent)
    , shown(glyph) {
    // Reached by Tab only: a click leaves the focus where the keys put it.
    setFocusPolicy(Qt::TabFocus);
    platform::repaintOnInputModeChange(*this);
}

void MovieBarButton::setGlyph(Glyph glyph) {
    if (glyph == shown)
        return;
    shown = glyph;
    update();
}

void MovieBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const bool sunken = isDown();
    const QBrush face = pal.brush(QPalette::Active, QPalette::Button);
    qDrawWinButton(&painter, rect(), pal, sunken, &face);

    // A pressed button's glyph moves with the face, one pixel down and right.
    QPoint centre = rect().center();
    if (sunken)
        centre += QPoint(1, 1);
    painter.setPen(Qt::NoPen);
    if (isEnabled()) {
        painter.setBrush(pal.color(QPalette::Active, QPalette::ButtonText));
        painter.drawPath(glyphPath(shown, centre));
    } else {
        // The classic disabled look: highlight below-right, shadow on top.
        painter.setBrush(pal.color(QPalette::Active, QPalette::Light));
        painter.drawPath(glyphPath(shown, centre + QPoint(1, 1)));
        painter.setBrush(pal.color(QPalette::Active, QPalette::Dark));
        painter.drawPath(glyphPath(shown, centre));
    }
    if (platform::showsFocusRing(*this))
        platform::paintFocusRing(painter, *this);
}

} // namespace media
