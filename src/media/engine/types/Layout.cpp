/*
 * Pure geometry for placing a clip's pictures: the display's area inside its bevel, a picture's
 * natural size from its pixel aspect, the largest fitting size, centring within an area, and
 * scaling to device pixels.
 */
#include "Layout.h"

#include <algorithm>
#include <cmath>

namespace media::engine {

QRect videoArea(QSize displaySize) {
    // One pixel off every side: a 100x50 display gives QRect(1, 1, 98, 48).
    return QRect(QPoint(0, 0), displaySize).adjusted(1, 1, -1, -1);
}

QSize naturalSize(int width, int height, int sarNum, int sarDen) {
    // Missing or non-positive aspect parts, and square pixels, keep the coded size.
    if (sarNum <= 0 || sarDen <= 0 || sarNum == sarDen)
        return {width, height};
    // Only the width is stretched: 720x576 at 16:15 becomes 768x576.
    const double w = static_cast<double>(width) * sarNum / sarDen;
    return {std::max(1, static_cast<int>(std::lround(w))), height};
}

QSize drawnSize(QSize natural, QSize bounds) {
    if (bounds.width() <= 0 || bounds.height() <= 0 || natural.isEmpty())
        return natural;
    // A picture that fits is never scaled up.
    if (natural.width() <= bounds.width() && natural.height() <= bounds.height())
        return natural;
    // Scale by the tighter side, rounding so the result never pokes out of the bounds.
    const double scale = std::min(static_cast<double>(bounds.width()) / natural.width(),
                                  static_cast<double>(bounds.height()) / natural.height());
    // For 1920x1080 in 960x960 the scale is min(0.5, 0.889) = 0.5, giving 960x540.
    const int w =
        std::clamp(static_cast<int>(std::lround(natural.width() * scale)), 1, bounds.width());
    const int h =
        std::clamp(static_cast<int>(std::lround(natural.height() * scale)), 1, bounds.height());
    return {w, h};
}

QRect centred(QSize size, QRect area) {
    // Integer division puts an odd leftover pixel right and below; a size larger than the area
    // gets a negative offset and hangs out on both sides.
    const int x = area.x() + (area.width() - size.width()) / 2;
    const int y = area.y() + (area.height() - size.height()) / 2;
    return {QPoint(x, y), size};
}

QSize devicePixels(QSize size, double ratio) {
    // Each side is rounded on its own, halves away from zero: 101x51 at 1.5 gives 152x77.
    return {static_cast<int>(std::lround(size.width() * ratio)),
            static_cast<int>(std::lround(size.height() * ratio))};
}

QPoint devicePixels(QPoint point, double ratio) {
    return {static_cast<int>(std::lround(point.x() * ratio)),
            static_cast<int>(std::lround(point.y() * ratio))};
}

} // namespace media::engine
