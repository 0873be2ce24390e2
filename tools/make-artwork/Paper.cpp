/*
 * Makes an uncoated-paper texture from a single Rng seeded by the caller. The generator is drawn
 * from in a fixed order: the broad lattice, then the fine lattice, then one grain value per pixel
 * row by row, then the fibres and specks. A given size, style and seed therefore give the same
 * sheet only as long as that order stays. Each pixel is the base colour shifted by a blend of the
 * two noise fields plus grain. Blue moves 1.2 times as far as green and red 0.95 times, so the
 * sheet darkens towards brown.
 */
#include "Paper.h"

#include "Rng.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace artwork {

namespace {

// Smooth value noise in [-1, 1]: random values on a coarse lattice, blended with a
// smoothstep so the cells leave no visible seams.
class ValueNoise {
public:
    // Two extra lattice points per axis keep value(ix + 1, iy + 1) inside the lattice at the last
    // pixel. For example, 640 px with 190 px cells gives 3 + 2 = 5 columns.
    ValueNoise(QSize size, double cellPx, Rng& rng)
        : cell(cellPx)
        , columns(static_cast<int>(size.width() / cellPx) + 2)
        , rows(static_cast<int>(size.height() / cellPx) + 2)
        , lattice(static_cast<std::size_t>(columns * rows)) {
        for (double& v : lattice)
            v = rng.range(-1.0, 1.0);
    }

    // At x 95 with a 190 px cell, fx is 0.5 and smooth(0.5) is 0.5, so the result is the midpoint
    // between two lattice values. At a cell edge t is 0, so neighbouring cells meet without a
    // jump.
    double at(double x, double y) const {
        const double fx = x / cell, fy = y / cell;
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double tx = smooth(fx - ix), ty = smooth(fy - iy);
        const double top = lerp(value(ix, iy), value(ix + 1, iy), tx);
        const double bottom = lerp(value(ix, iy + 1), value(ix + 1, iy + 1), tx);
        return lerp(top, bottom, ty);
    }

private:
    static double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }
    // Assumes non-negative coordinates within the image, which paper() always passes.
    double value(int x, int y) const { return lattice[static_cast<std::size_t>(y * columns + x)]; }

    double cell;
    int columns;
    int rows;
    std::vector<double> lattice;
};

int clampLevel(double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

void drawFibres(QImage& image, const PaperStyle& style, Rng& rng) {
    // The fibre count scales with area: a 640×480 sheet is 0.3072 megapixels.
    const double megapixels = image.width() * static_cast<double>(image.height()) / 1e6;
    const int count = static_cast<int>(style.fibresPerMegapixel * megapixels);
    const QColor base = QColor::fromRgb(style.base);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        // Starts may lie up to 20 px outside the sheet, so fibres can enter across its edges.
        const QPointF start(rng.range(-20, image.width() + 20),
                            rng.range(-20, image.height() + 20));
        const double angle = rng.range(0.0, std::numbers::pi);
        // Squaring a unit value favours short fibres: lengths range from 6 to 50 px and most stay
        // near the short end.
        const double length = 6.0 + 44.0 * std::pow(rng.unit(), 2.0);
        const QPointF direction(std::cos(angle), std::sin(angle));
        const QPointF normal(-direction.y(), direction.x());
        const QPointF end = start + direction * length;
        // The control point is pushed sideways by up to 18% of the length, bowing each fibre
        // slightly to one side.
        const QPointF control = (start + end) / 2 + normal * rng.range(-0.18, 0.18) * length;

        // Most fibres are a shade darker than the sheet, a few catch the light.
        const bool light = rng.unit() < 0.3;
        QColor colour = light ? QColor(255, 253, 248)
                              : QColor(base.red() - 40, base.green() - 52, base.blue() - 74);
        colour.setAlphaF(static_cast<float>(style.fibreOpacity * rng.range(0.35, 1.0)));

        QPainterPath path(start);
        path.quadTo(control, end);
        p.setPen(QPen(colour, rng.range(0.45, 1.0), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
    }

    // A few specks of pulp, as in any uncoated sheet.
    p.setPen(Qt::NoPen);
    // One speck for every 40 fibres.
    for (int i = 0; i < count / 40; ++i) {
        QColor speck(base.red() - 70, base.green() - 74, base.blue() - 84);
        speck.setAlphaF(static_cast<float>(rng.range(0.15, 0.35)));
        p.setBrush(speck);
        const double r = rng.range(0.4, 0.9);
        p.drawEllipse(QPointF(rng.range(0, image.width()), rng.range(0, image.height())), r, r);
    }
}

} // namespace

QImage paper(QSize size, const PaperStyle& style, std::uint64_t seed) {
    Rng rng(seed);
    const ValueNoise broad(size, 190.0, rng);
    const ValueNoise fine(size, 41.0, rng);

    QImage image(size, QImage::Format_RGB32);
    const double r0 = qRed(style.base), g0 = qGreen(style.base), b0 = qBlue(style.base);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The broad field carries 70% of the cloud and the fine field 30%, so cloud stays in
            // [-1, 1].
            const double cloud = 0.7 * broad.at(x, y) + 0.3 * fine.at(x, y);
            const double d = style.cloudLevels * cloud + style.grainLevels * rng.bell();
            // Warm paper darkens towards brown: blue gives way a little faster.
            line[x] = qRgb(clampLevel(r0 + 0.95 * d), clampLevel(g0 + d), clampLevel(b0 + 1.2 * d));
        }
    }
    drawFibres(image, style, rng);
    return image;
}

} // namespace artwork
