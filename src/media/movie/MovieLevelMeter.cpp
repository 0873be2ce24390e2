/*
 * Draws the sound level as a row of bars of rising height, the first `step` of them in the text
 * colour and the rest dark; setLevel repaints only when the pair changes.
 */
#include "MovieLevelMeter.h"

#include <QPainter>

#include <algorithm>

namespace media {

MovieLevelMeter::MovieLevelMeter(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MovieLevelMeter::setLevel(int step, int steps) {
    if (step == shownStep && steps == shownSteps)
        return;
    shownStep = step;
    shownSteps = steps;
    update();
}

void MovieLevelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Active, QPalette::Button));
    // No steps means no bars, and this also keeps the divisions below from dividing by zero.
    if (shownSteps <= 0)
        return;
    // Whole pixels: each step a bar as wide as fits, with a pixel between.
    const int pitch = std::max(2, width() / shownSteps);
    const int barWidth = pitch - 1;
    const int left = (width() - pitch * shownSteps + 1) / 2;
    for (int i = 0; i < shownSteps; ++i) {
        // Heights grow in proportion to the step, never under 2 pixels.
        const int barHeight = std::max(2, height() * (i + 1) / shownSteps);
        const QRect bar(left + i * pitch, height() - barHeight, barWidth, barHeight);
        if (i < shownStep)
            painter.fillRect(bar, pal.color(QPalette::Active, QPalette::ButtonText));
        else
            painter.fillRect(bar, pal.color(QPalette::Active, QPalette::Dark));
    }
}

} // namespace media
