/*
 * Draws garment flats and cloth swatches with QPainter. drawGarment sets up a Flat, which maps a
 * 100 by 150 unit frame into the given box and restores the painter when it goes out of scope. It
 * then calls one garment function, which issues pieces, seams, stitches, buttons and curves in
 * painting order; pieces are filled, so each covers what came before it. Outlines use symmetric or
 * mirrored to reflect right-hand halves across x = 50. drawSwatch cuts a pinked outline, shades
 * and fills it, then overlays weave lines and seeded slubs clipped to it.
 */
#include "Sketches.h"

#include "Rng.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <initializer_list>

namespace artwork {

namespace {

// The x coordinate of the vertical centre line about which garments are mirrored.
constexpr double kCentre = 50.0;

QPointF mirrored(QPointF p) {
    return {2 * kCentre - p.x(), p.y()};
}

// A closed outline symmetric about the centre line, from its right half traced from the
// top of the centre line down to the bottom of it.
QPolygonF symmetric(std::initializer_list<QPointF> rightHalf) {
    QPolygonF polygon(rightHalf);
    // Walking back through the points keeps the outline continuous, and points on the centre line
    // are skipped so they are not doubled. E.g. {50,11},{58,8},{77,15},{50,20} gives those four
    // followed by {23,15},{42,8}, and the polygon closes back to the start.
    for (auto it = std::rbegin(rightHalf); it != std::rend(rightHalf); ++it)
        if (it->x() != kCentre)
            polygon << mirrored(*it);
    return polygon;
}

QPolygonF mirrored(const QPolygonF& polygon) {
    QPolygonF out;
    for (const QPointF& p : polygon)
        out << mirrored(p);
    return out;
}

// Draws in garment units; pens are cosmetic so line weights stay in pixels at any scale.
class Flat {
public:
    Flat(QPainter& painter, const QRectF& box, const QColor& ink)
        : p(painter)
        , ink(ink) {
        // A uniform scale keeps the frame's 2:3 aspect; e.g. a 200 x 450 box gives scale 2 and a
        // 200 x 300 drawing. Translating to the box centre and then by (-50, -75) puts the frame's
        // middle at that centre.
        const double scale = std::min(box.width() / 100.0, box.height() / 150.0);
        // Paired with the restore in the destructor; copying is deleted so that no copy could
        // restore a second time.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(box.center());
        p.scale(scale, scale);
        p.translate(-50, -75);
    }
    ~Flat() { p.restore(); }
    Flat(const Flat&) = delete;
    Flat& operator=(const Flat&) = delete;

    // Filled with the paper colour first, so pieces drawn later hide what lies beneath.
    void piece(const QPolygonF& outline, bool andMirror = false) {
        p.setPen(pen(1.15));
        p.setBrush(QColor(255, 254, 250));
        p.drawPolygon(outline);
        if (andMirror)
            p.drawPolygon(mirrored(outline));
    }
    void seam(std::initializer_list<QPointF> points, bool andMirror = false) {
        line(QPolygonF(points), pen(0.8), andMirror);
    }
    void stitch(std::initializer_list<QPointF> points, bool andMirror = false) {
        QPen dashes = pen(0.6);
        dashes.setDashPattern({2.5, 2.5});
        line(QPolygonF(points), dashes, andMirror);
    }
    void button(QPointF at, double radius = 1.6) {
        p.setPen(pen(0.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, radius, radius);
    }
    // A quadratic Bézier; dashed curves use the stitch pen's width and dash pattern.
    void curve(QPointF from, QPointF control, QPointF to, bool andMirror = false,
               bool dashed = false) {
        QPen curvePen = pen(dashed ? 0.6 : 0.8);
        if (dashed)
            curvePen.setDashPattern({2.5, 2.5});
        p.setPen(curvePen);
        p.setBrush(Qt::NoBrush);
        QPainterPath path(from);
        path.quadTo(control, to);
        p.drawPath(path);
        if (andMirror) {
            QPainterPath other(mirrored(from));
            other.quadTo(mirrored(control), mirrored(to));
            p.drawPath(other);
        }
    }

private:
    QPen pen(double width) const {
        QPen pen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setCosmetic(true);
        return pen;
    }
    void line(const QPolygonF& points, const QPen& linePen, bool andMirror) {
        p.setPen(linePen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(points);
        if (andMirror)
            p.drawPolyline(mirrored(points));
    }

    QPainter& p;
    QColor ink;
};

void coat(Flat& f) {
    // Sleeves come first, so the body drawn next covers their inner edges, and the lapels after it
    // lie on top.
    f.piece(QPolygonF({{77, 15}, {90, 52}, {97, 104}, {87, 106}, {81, 62}, {79, 44}}), true);
    f.seam({{95.8, 96}, {86.6, 98}}, true);
    f.piece(symmetric({{50, 11}, {58, 8}, {77, 15}, {79, 44}, {85, 146}, {50, 146}}));
    // Notched lapels rolling down to the top button.
    f.piece(QPolygonF({{58, 8}, {55, 22}, {62.5, 24.5}, {50, 56}, {50, 11}}), true);
    f.seam({{55, 22}, {57.5, 21}}, true);
    f.seam({{50, 56}, {50, 146}});
    f.stitch({{52, 58}, {52, 143}});
    f.stitch({{17, 142.5}, {83, 142.5}});
    // Two columns of three buttons, mirrored about the centre line.
    for (double y : {66.0, 84.0, 102.0}) {
        f.button({43, y});
        f.button({57, y});
    }
    // Flap pockets and a waist seam.
    f.piece(QPolygonF({{61, 99}, {77, 98}, {77.4, 105}, {61.4, 106}}), true);
    f.seam({{20.4, 74}, {80.6, 74}});
}

void dress(Flat& f) {
    // The whole outline is one polygon; the seams below mark the waist, the bodice darts and the
    // skirt panels.
    f.piece(symmetric({{50, 18},
                       {54, 17.2},
                       {57.5, 13},
                       {59, 5},
                       {68, 7},
                       {66.5, 15},
                       {67.5, 22},
                       {70, 27},
                       {69, 35},
                       {64, 58},
                       {73, 80},
                       {88, 145},
                       {70, 148},
                       {50, 149}}));
    f.seam({{36, 58}, {64, 58}});
    f.seam({{57, 58}, {56, 42}}, true);
    f.seam({{55.5, 60}, {61, 147.5}}, true);
    f.seam({{50, 60}, {50, 149}});
    f.stitch({{13.2, 142}, {30, 144.5}, {50, 145.5}, {70, 144.5}, {86.8, 142}});
    f.curve({50, 21}, {55.8, 20.5}, {59.8, 15.5}, true, true);
}

void shirt(Flat& f) {
    // As with the coat, the sleeves go down before the body, and the collar is drawn last so it
    // covers the neckline.
    f.piece(QPolygonF({{76, 14}, {88, 44}, {96, 94}, {86, 97}, {80, 54}, {77, 40}}), true);
    f.seam({{94.6, 86}, {84.9, 88.8}}, true);
    f.seam({{91, 87.2}, {91.7, 93}}, true);
    f.piece(symmetric(
        {{50, 14}, {57, 9}, {76, 14}, {77, 40}, {77, 110}, {70, 114.5}, {60, 118}, {50, 119.5}}));
    f.stitch({{57.5, 12}, {76.2, 17}}, true);
    f.seam({{47.5, 16}, {47.5, 119.5}});
    f.seam({{52.5, 16}, {52.5, 119.5}});
    for (double y : {25.0, 41.0, 57.0, 73.0, 89.0, 105.0})
        f.button({50, y}, 1.3);
    f.piece(QPolygonF({{58, 32}, {69, 32}, {69, 44}, {63.5, 47}, {58, 44}}));
    f.stitch({{58, 34.5}, {69, 34.5}});
    // The collar on top: band and points.
    f.piece(QPolygonF({{50, 3}, {59, 4}, {62, 20.5}, {51, 16.5}}), true);
}

void trousers(Flat& f) {
    // Both legs are a single polygon whose crotch point is at (50, 56); the waistband and then the
    // belt loops are drawn over its top.
    f.piece(QPolygonF({{23, 12},
                       {20, 40},
                       {22, 148},
                       {45, 148},
                       {50, 56},
                       {55, 148},
                       {78, 148},
                       {80, 40},
                       {77, 12}}));
    f.piece(QPolygonF({{23, 4}, {77, 4}, {77, 12}, {23, 12}}));
    for (double x : {30.0, 46.5, 66.0})
        f.piece(QPolygonF({{x, 2.5}, {x + 3.5, 2.5}, {x + 3.5, 13.5}, {x, 13.5}}));
    f.stitch({{55, 12}, {55, 43}, {53.5, 47.5}, {50, 50}});
    f.seam({{50, 12}, {50, 50}});
    f.curve({27, 12}, {28, 26}, {34, 32}, true);
    f.stitch({{22.3, 143}, {45.3, 143}}, true);
    f.stitch({{35.5, 15}, {33.5, 147}}, true);
    f.button({50, 8}, 1.2);
}

void romper(Flat& f) {
    // A baby's garment, drawn to the same scale as the grown-ups' and so much smaller.
    f.piece(symmetric({{50, 42},
                       {54, 41.5},
                       {57, 39},
                       {58.5, 34},
                       {68, 36},
                       {79, 47},
                       {74.5, 55},
                       {67.5, 50},
                       {68.5, 72},
                       {71.5, 100},
                       {72.5, 116},
                       {64, 119},
                       {57, 120},
                       {50, 113}}));
    f.stitch({{76.8, 45.8}, {72.3, 53.8}}, true);
    f.stitch({{72.2, 113}, {64, 116}, {57.6, 116.9}}, true);
    f.stitch({{50, 109}, {56, 115}}, true);
    f.seam({{50, 47}, {50, 113}});
    for (double y : {54.0, 64.0, 74.0})
        f.button({50, y}, 1.2);
    f.button({53.4, 115.6}, 0.9);
    f.button({46.6, 115.6}, 0.9);
    // A patch pocket with a rounded base, and a Peter Pan collar.
    f.curve({58, 80}, {58, 91}, {63, 91});
    f.curve({63, 91}, {68, 91}, {68, 80});
    f.seam({{58, 80}, {68, 80}});
    f.stitch({{59, 82.5}, {67, 82.5}});
    f.curve({50, 47}, {64, 50}, {58.5, 34}, true);
}

// Pinking shears leave a zigzag of small teeth.
QPolygonF pinked(const QRectF& r) {
    constexpr double kTooth = 4.0;
    QPolygonF outline;
    // Each edge is cut into teeth about kTooth long, at least one. Each tooth adds its start point
    // and an apex 1.6 units along the normal (d.y, -d.x)/length, which points outward for this
    // clockwise order in y-down coordinates. A 40-unit edge has 10 teeth, and the corners come
    // from each edge's first point.
    const auto edge = [&](QPointF from, QPointF to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        const int teeth = std::max(1, static_cast<int>(length / kTooth));
        const QPointF normal(d.y() / length, -d.x() / length);
        for (int i = 0; i < teeth; ++i) {
            outline << from + d * (double(i) / teeth);
            outline << from + d * ((i + 0.5) / teeth) + normal * 1.6;
        }
    };
    edge(r.topLeft(), r.topRight());
    edge(r.topRight(), r.bottomRight());
    edge(r.bottomRight(), r.bottomLeft());
    edge(r.bottomLeft(), r.topLeft());
    return outline;
}

// Each pattern overruns the rectangle, since the pinked teeth reach 1.6 units beyond it and the
// caller's clip trims the lines.
void weaveLines(QPainter& p, Weave weave, const QRectF& r, QRgb thread) {
    QColor colour = QColor::fromRgb(thread);
    switch (weave) {
    case Weave::Herringbone: {
        colour.setAlphaF(0.55f);
        p.setPen(QPen(colour, 0.9));
        constexpr double kColumn = 9.0;
        int column = 0;
        // Columns 9 units wide alternate their slope, with one extra column on each side and 20
        // extra units above and below; lines within a column are 3.2 apart.
        for (double x = r.left() - kColumn; x < r.right() + kColumn; x += kColumn, ++column) {
            const double slope = column % 2 ? 1.0 : -1.0;
            for (double y = r.top() - 20; y < r.bottom() + 20; y += 3.2)
                p.drawLine(QPointF(x, y), QPointF(x + kColumn, y + slope * kColumn * 0.7));
        }
        break;
    }
    case Weave::Twill:
        colour.setAlphaF(0.5f);
        p.setPen(QPen(colour, 1.0));
        // Diagonals 3 units apart, each rising by the rectangle's height over the same width;
        // starting d at minus the height lets the lines cover the bottom-left corner.
        for (double d = -r.height(); d < r.width() + r.height(); d += 3.0)
            p.drawLine(QPointF(r.left() + d, r.bottom()),
                       QPointF(r.left() + d + r.height(), r.top()));
        break;
    case Weave::Check:
        for (int pass = 0; pass < 2; ++pass) {
            for (double t = 6; t < (pass ? r.height() : r.width()); t += 18) {
                for (double off : {0.0, 2.5, 5.0}) {
                    QColor c = colour;
                    c.setAlphaF(off == 2.5 ? 0.6f : 0.3f);
                    p.setPen(QPen(c, off == 2.5 ? 1.2 : 0.8));
                    if (pass)
                        p.drawLine(QPointF(r.left(), r.top() + t + off),
                                   QPointF(r.right(), r.top() + t + off));
                    else
                        p.drawLine(QPointF(r.left() + t + off, r.top()),
                                   QPointF(r.left() + t + off, r.bottom()));
                }
            }
        }
        break;
    }
}

} // namespace

void drawGarment(QPainter& p, Garment garment, const QRectF& box, const QColor& ink) {
    // The Flat's transform is in place for the call below, and its destructor restores the painter
    // when this function returns.
    Flat flat(p, box, ink);
    switch (garment) {
    case Garment::Coat:
        coat(flat);
        break;
    case Garment::Dress:
        dress(flat);
        break;
    case Garment::Shirt:
        shirt(flat);
        break;
    case Garment::Trousers:
        trousers(flat);
        break;
    case Garment::Romper:
        romper(flat);
        break;
    }
}

void drawSwatch(QPainter& p, Weave weave, const QRectF& rect, double degrees, QRgb cloth,
                QRgb thread) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center());
    p.rotate(degrees);
    // The rectangle in coordinates centred on the origin, so the rotation above turns the swatch
    // about its own centre.
    const QRectF local(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
    const QPolygonF outline = pinked(local);

    // A soft shadow: a few widening, fading copies of the outline.
    p.setPen(Qt::NoPen);
    // Each copy has alpha 10, so the shadow is darkest where copies overlap, near the swatch;
    // offsets run from (3.4, 4.2) down to (1.8, 2.4).
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(60, 45, 30, 10));
        p.drawPolygon(outline.translated(1.0 + i * 0.8, 1.5 + i * 0.9));
    }
    p.setBrush(QColor::fromRgb(cloth));
    p.drawPolygon(outline);

    QPainterPath clip;
    clip.addPolygon(outline);
    // The clip is set after the shadow is drawn, so the shadow stays outside it while the weave
    // lines and slubs stay within the teeth.
    p.setClipPath(clip);
    weaveLines(p, weave, local, thread);
    // Slubs in the yarn, so the cloth does not look printed.
    Rng rng(static_cast<std::uint64_t>(weave) * 7919 + 17);
    for (int i = 0; i < 140; ++i) {
        // About half the flecks take the thread colour and half an off-white, each a short stroke
        // up to 4 units across and 1.5 up or down.
        QColor fleck = QColor::fromRgb(rng.unit() < 0.5 ? thread : qRgb(255, 252, 245));
        fleck.setAlphaF(static_cast<float>(rng.range(0.08, 0.22)));
        p.setPen(QPen(fleck, rng.range(0.5, 1.1)));
        const QPointF a(rng.range(local.left(), local.right()),
                        rng.range(local.top(), local.bottom()));
        p.drawLine(a, a + QPointF(rng.range(-4, 4), rng.range(-1.5, 1.5)));
    }
    // Undoes the transform, clip and render hint set above.
    p.restore();
}

} // namespace artwork
