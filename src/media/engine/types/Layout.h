#pragma once
// Where and how large a clip's pictures are drawn: at their natural size, centred in the
// display element's face (inside its one-pixel bevel), scaled down with the aspect kept
// only when they do not fit. Sizes are in layout units; a picture is converted once at its
// drawn size times the screen's device pixel ratio, so that at any scale it covers the
// same part of the layout, sharp. Pure functions; the decode thread uses them to convert
// each picture to the size it will be drawn at, the GUI thread to place the video surface.

#include <QRect>
#include <QSize>

namespace media::engine {

// The display's area the video may cover: its rectangle without the bevel.
QRect videoArea(QSize displaySize);

// The natural size of a picture of `width` x `height` coded pixels whose pixels have the
// aspect `sarNum`:`sarDen` (0 or 1:1 for square pixels).
QSize naturalSize(int width, int height, int sarNum, int sarDen);

// `natural` if it fits in `bounds`, else the largest size of the same aspect that does
// (never smaller than 1x1). An empty `bounds` (display not laid out yet) keeps `natural`.
QSize drawnSize(QSize natural, QSize bounds);

// The rectangle of a picture of `size` centred in `area`.
QRect centred(QSize size, QRect area);

// `size` in layout units as device pixels at `ratio`, each side rounded to the nearest.
QSize devicePixels(QSize size, double ratio);
// `point` in layout units as device pixels at `ratio`.
QPoint devicePixels(QPoint point, double ratio);

} // namespace media::engine
