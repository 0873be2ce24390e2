#pragma once
// Fine-line garment flats, as a design house draws them for its pattern cutters: outline,
// seams, topstitching in dashes, buttons. Each garment is drawn in a 100 x 150 unit frame
// fitted (aspect kept, centred) into the box it is given.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace artwork {

enum class Garment { Coat, Dress, Shirt, Trousers, Romper };

void drawGarment(QPainter& p, Garment garment, const QRectF& box, const QColor& ink);

enum class Weave { Herringbone, Twill, Check };

// A cloth swatch with pinked edges, turned by `degrees` about its centre.
void drawSwatch(QPainter& p, Weave weave, const QRectF& rect, double degrees, QRgb cloth,
                QRgb thread);

} // namespace artwork
