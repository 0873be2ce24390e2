/*
 * Draws garment line art that draws itself in and then sways, all in page units. drawSketch picks
 * a scene: the dress form, the rail, or one or two garments through hangGarment. hangGarment works
 * out a sway angle and a flutter from time, builds the garment's paths with the flutter built in,
 * and reveals hanger, outline, fill, details and buttons on staggered eased schedules.
 * strokeInOrder does the partial strokes by cutting a path with a dash pattern. No state lasts
 * between calls and the output depends only on seconds, so any frame can be drawn alone.
 */
#include "GarmentSketch.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace makeclips {
namespace {

const QColor kInk(0x2f, 0x2b, 0x28);
const QColor kPaper(0xfb, 0xf8, 0xf3);
constexpr double kSwayPeriod = 5.2; // seconds; slow enough to read as air, not wind

double ease(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v * v * (3.0 - 2.0 * v);
}

// Blends linearly in floating-point RGB, with 0 giving a and 1 giving b; the result is opaque
// because alpha is not carried over.
QColor mix(const QColor& a, const QColor& b, double amount) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * amount),
                            float(a.greenF() + (b.greenF() - a.greenF()) * amount),
                            float(a.blueF() + (b.blueF() - a.blueF()) * amount));
}

// Paths are laid out around the hook at the origin with y pointing down, before hangGarment
// rotates and scales them.
struct Garment {
    QPainterPath body;               // filled, and its edge drawn first
    std::vector<QPainterPath> lines; // seams, collars, hems, in drawing order
    std::vector<QPointF> buttons;
};

// Strokes `paths` one after another as a hand would, stopping at `fraction` of their
// combined length. Each path is a single stroke so a dash pattern can reveal it.
void strokeInOrder(QPainter& painter, const std::vector<QPainterPath>& paths, const QPen& pen,
                   double fraction) {
    // A fraction of 0 or less draws nothing, and 1 or more draws every path whole.
    if (fraction <= 0.0)
        return;
    double total = 0.0;
    for (const auto& path : paths)
        total += path.length();
    double budget = fraction * total;
    for (const auto& path : paths) {
        const double length = path.length();
        if (budget >= length) {
            painter.strokePath(path, pen);
        } else if (budget > 0.0) {
            QPen partial = pen;
            const double width = pen.widthF();
            // Dash lengths are in pen widths, so dividing by the width gives path units: with a
            // 2-unit pen and 30 units left on a 100-unit path the pattern is {15, 50.5}, which
            // draws 30 units and then leaves a gap longer than the path.
            partial.setDashPattern({budget / width, (length + 1.0) / width});
            painter.strokePath(path, partial);
        }
        // After a partial path the budget goes to zero or below, so the paths after it are left
        // undrawn.
        budget -= length;
        if (budget <= 0.0)
            return;
    }
}

// The hook's curl sits just above the origin where the painter is translated, and its shank meets
// the bar at (0, 18); the bar is a closed shape whose underside lies at y = 59.
std::vector<QPainterPath> hanger() {
    QPainterPath hook;
    hook.moveTo(0, 18);
    hook.lineTo(0, 8);
    hook.cubicTo(0, 2, 8, 0, 8, -7);
    hook.cubicTo(8, -14, -3, -15, -4, -8);
    QPainterPath bar;
    bar.moveTo(0, 18);
    bar.lineTo(-76, 52);
    bar.quadTo(-84, 57, -76, 59);
    bar.lineTo(76, 59);
    bar.quadTo(84, 57, 76, 52);
    bar.closeSubpath();
    return {hook, bar};
}

// `flutter` (-1..1) moves cuffs and hems a little behind the sway.
Garment shirt(double f) {
    Garment g;
    QPainterPath& o = g.body;
    o.moveTo(-20, 46);
    o.lineTo(-74, 60);
    o.cubicTo(-84, 100, -92, 150, -96 + 3 * f, 196);
    o.lineTo(-74 + 3 * f, 202);
    o.cubicTo(-70, 160, -66, 125, -62, 104);
    o.cubicTo(-64, 160, -66, 220, -66 + 2 * f, 268);
    o.quadTo(4 * f, 288, 66 + 2 * f, 268);
    o.cubicTo(66, 220, 64, 160, 62, 104);
    o.cubicTo(66, 125, 70, 160, 74 + 3 * f, 202);
    o.lineTo(96 + 3 * f, 196);
    o.cubicTo(92, 150, 84, 100, 74, 60);
    o.lineTo(20, 46);
    o.quadTo(0, 54, -20, 46);
    o.closeSubpath();

    QPainterPath collarLeft;
    collarLeft.moveTo(-20, 46);
    collarLeft.lineTo(-9, 82);
    collarLeft.lineTo(0, 62);
    QPainterPath collarRight;
    collarRight.moveTo(20, 46);
    collarRight.lineTo(9, 82);
    collarRight.lineTo(0, 62);
    QPainterPath placket;
    placket.moveTo(-6, 70);
    placket.lineTo(-6 + 2 * f, 276);
    QPainterPath pocket;
    pocket.moveTo(-48, 112);
    pocket.lineTo(-48, 138);
    pocket.quadTo(-48, 144, -42, 144);
    pocket.lineTo(-26, 144);
    pocket.quadTo(-20, 144, -20, 138);
    pocket.lineTo(-20, 112);
    pocket.lineTo(-48, 112);
    QPainterPath cuffLeft;
    cuffLeft.moveTo(-94 + 3 * f, 182);
    cuffLeft.lineTo(-73 + 3 * f, 188);
    QPainterPath cuffRight;
    cuffRight.moveTo(94 + 3 * f, 182);
    cuffRight.lineTo(73 + 3 * f, 188);
    // This order is the drawing order that strokeInOrder follows: collar, placket, pocket, then
    // cuffs.
    g.lines = {collarLeft, collarRight, placket, pocket, cuffLeft, cuffRight};
    for (int y = 96; y <= 240; y += 36)
        g.buttons.emplace_back(0.5 + f * (y - 60) / 120.0, y);
    return g;
}

// Hem points shift by up to 6f, and the pleats and the bow's tail end follow the same flutter, so
// the skirt lags the hanger.
Garment dress(double f) {
    Garment g;
    QPainterPath& o = g.body;
    o.moveTo(-34, 48);
    o.lineTo(-42, 96);
    o.cubicTo(-46, 120, -34, 138, -32, 156);
    o.cubicTo(-52, 210, -80 + 2 * f, 270, -104 + 5 * f, 330);
    o.cubicTo(-60 + 6 * f, 344 - 4 * f, -30 + 4 * f, 334, 5 * f, 340);
    o.cubicTo(30 + 4 * f, 346, 60 + 6 * f, 336 + 4 * f, 104 + 5 * f, 330);
    o.cubicTo(80 + 2 * f, 270, 52, 210, 32, 156);
    o.cubicTo(34, 138, 46, 120, 42, 96);
    o.lineTo(34, 48);
    o.lineTo(26, 48);
    o.lineTo(30, 90);
    o.quadTo(0, 114, -30, 90);
    o.lineTo(-26, 48);
    o.closeSubpath();

    QPainterPath waist;
    waist.moveTo(-32, 156);
    waist.quadTo(0, 163, 32, 156);
    QPainterPath bow;
    bow.moveTo(16, 159);
    bow.cubicTo(6, 148, 2, 168, 16, 159);
    bow.cubicTo(30, 148, 30, 168, 16, 159);
    bow.cubicTo(14, 172, 10 + 2 * f, 184, 8 + 3 * f, 192);
    QPainterPath dartLeft;
    dartLeft.moveTo(-17, 116);
    dartLeft.lineTo(-14, 152);
    QPainterPath dartRight;
    dartRight.moveTo(17, 116);
    dartRight.lineTo(14, 152);
    QPainterPath pleatLeft;
    pleatLeft.moveTo(-14, 162);
    pleatLeft.cubicTo(-20, 220, -32 + 2 * f, 290, -42 + 5 * f, 334);
    QPainterPath pleatRight;
    pleatRight.moveTo(14, 162);
    pleatRight.cubicTo(20, 220, 32 + 2 * f, 290, 42 + 5 * f, 338);
    g.lines = {waist, bow, dartLeft, dartRight, pleatLeft, pleatRight};
    return g;
}

// The romper's sleeves and leg openings shift by 1 to 2f; legs is one path with two subpaths, one
// for each leg opening.
Garment romper(double f) {
    Garment g;
    QPainterPath& o = g.body;
    o.moveTo(-16, 46);
    o.lineTo(-52, 58);
    o.lineTo(-70 + 2 * f, 98);
    o.lineTo(-52 + 2 * f, 108);
    o.lineTo(-46, 92);
    o.cubicTo(-50, 130, -52, 170, -50 + f, 196);
    o.cubicTo(-40 + 2 * f, 212, -22 + f, 214, -10 + f, 206);
    o.quadTo(f, 198, 10 + f, 206);
    o.cubicTo(22 + f, 214, 40 + 2 * f, 212, 50 + f, 196);
    o.cubicTo(52, 170, 50, 130, 46, 92);
    o.lineTo(52 + 2 * f, 108);
    o.lineTo(70 + 2 * f, 98);
    o.lineTo(52, 58);
    o.lineTo(16, 46);
    o.quadTo(0, 60, -16, 46);
    o.closeSubpath();

    QPainterPath collarLeft;
    collarLeft.moveTo(-16, 46);
    collarLeft.cubicTo(-22, 68, -4, 72, 0, 57);
    QPainterPath collarRight;
    collarRight.moveTo(16, 46);
    collarRight.cubicTo(22, 68, 4, 72, 0, 57);
    QPainterPath heart;
    heart.moveTo(22, 146);
    heart.cubicTo(8, 136, 12, 122, 22, 130);
    heart.cubicTo(32, 122, 36, 136, 22, 146);
    QPainterPath legs;
    legs.moveTo(-46 + f, 188);
    legs.cubicTo(-36 + 2 * f, 202, -20 + f, 204, -10 + f, 198);
    legs.moveTo(10 + f, 198);
    legs.cubicTo(20 + f, 204, 36 + 2 * f, 202, 46 + f, 188);
    g.lines = {collarLeft, collarRight, heart, legs};
    g.buttons = {QPointF(0, 82), QPointF(0, 100), QPointF(-5 + f, 202), QPointF(5 + f, 202)};
    return g;
}

enum class Kind { Shirt, Dress, Romper };

// One garment on its hanger: the hanger and the outline draw in, the details follow, the
// cloth colour fades in, and once drawn it sways about its hook.
void hangGarment(QPainter& painter, Kind kind, QPointF hook, double scale, double seconds,
                 double delay, double phase, const QColor& accent) {
    // Nothing is drawn before the delay, and every later schedule is measured from it, which lets
    // rail and ChildPair stagger their garments.
    const double t = seconds - delay;
    if (t <= 0.0)
        return;
    // The sway starts 2.8 s after the delay and reaches full strength by 4.4 s. The angle swings
    // up to ±1.8 degrees, and the flutter lags the swing by 0.9 rad.
    const double settle = ease((t - 2.8) / 1.6);
    const double wave = 2.0 * std::numbers::pi * t / kSwayPeriod + phase;
    const double angle = settle * 1.8 * std::sin(wave);
    const double flutter = settle * std::sin(wave - 0.9);

    painter.save();
    // Translating, then rotating, then scaling makes the garment pivot about the hook point.
    painter.translate(hook);
    painter.rotate(angle);
    painter.scale(scale, scale);

    // The width is divided by √scale, which the painter's scale then multiplies back, so the drawn
    // width is 2·√scale: at scale 0.56 the pen is 2.67 units and draws about 1.5 on the page.
    const QPen ink(kInk, 2.0 / std::sqrt(scale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen detail(mix(kInk, accent, 0.55), 1.4 / std::sqrt(scale), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin);
    // The hanger draws in over the first 0.8 s.
    strokeInOrder(painter, hanger(), ink, ease(t / 0.8));

    const Garment g = kind == Kind::Shirt   ? shirt(flutter)
                      : kind == Kind::Dress ? dress(flutter)
                                            : romper(flutter);
    // Schedule after the delay: outline 0.3–2.5 s, fill 1.3–2.5 s, details 1.8–3.2 s and buttons
    // 2.8–3.4 s. The fill is painted before the outline so the ink stays on top.
    const double cloth = ease((t - 1.3) / 1.2);
    if (cloth > 0.0) {
        painter.setOpacity(cloth);
        painter.fillPath(g.body, mix(kPaper, accent, 0.16));
        painter.setOpacity(1.0);
    }
    strokeInOrder(painter, {g.body}, ink, ease((t - 0.3) / 2.2));
    strokeInOrder(painter, g.lines, detail, ease((t - 1.8) / 1.4));
    const double buttons = ease((t - 2.8) / 0.6);
    if (buttons > 0.0) {
        painter.setOpacity(buttons);
        painter.setPen(detail);
        // Buttons are filled with paper so they cover the placket line beneath them.
        painter.setBrush(kPaper);
        for (const QPointF& b : g.buttons)
            painter.drawEllipse(b, 2.6, 2.6);
        painter.setOpacity(1.0);
    }
    painter.restore();
}

// The introduction's tailor's dummy: it stands still while a tape measure sways from its
// neck.
void dressForm(QPainter& painter, double t, const QColor& accent) {
    painter.save();
    painter.translate(176, 66);
    painter.scale(0.92, 0.92);

    const QPen ink(kInk, 2.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen detail(mix(kInk, accent, 0.55), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    QPainterPath torso;
    torso.moveTo(-18, 40);
    torso.cubicTo(-40, 46, -70, 50, -74, 70);
    torso.cubicTo(-78, 92, -70, 110, -66, 126);
    torso.cubicTo(-62, 150, -46, 176, -46, 196);
    torso.cubicTo(-46, 214, -66, 236, -68, 262);
    torso.cubicTo(-68, 276, -40, 286, 0, 286);
    torso.cubicTo(40, 286, 68, 276, 68, 262);
    torso.cubicTo(66, 236, 46, 214, 46, 196);
    torso.cubicTo(46, 176, 62, 150, 66, 126);
    torso.cubicTo(70, 110, 78, 92, 74, 70);
    torso.cubicTo(70, 50, 40, 46, 18, 40);
    torso.lineTo(16, 12);
    torso.cubicTo(16, 18, -16, 18, -16, 12);
    torso.closeSubpath();
    QPainterPath neckTop;
    neckTop.addEllipse(QPointF(0, 12), 16, 5);
    QPainterPath stand;
    stand.moveTo(0, 286);
    stand.lineTo(0, 340);
    stand.moveTo(0, 340);
    stand.lineTo(-48, 364);
    stand.moveTo(0, 340);
    stand.lineTo(48, 364);
    stand.moveTo(0, 340);
    stand.lineTo(0, 368);

    QPainterPath seamLeft;
    seamLeft.moveTo(-30, 64);
    seamLeft.cubicTo(-40, 120, -26, 170, -24, 196);
    seamLeft.cubicTo(-22, 230, -34, 260, -34, 284);
    QPainterPath seamRight;
    seamRight.moveTo(30, 64);
    seamRight.cubicTo(40, 120, 26, 170, 24, 196);
    seamRight.cubicTo(22, 230, 34, 260, 34, 284);
    QPainterPath waist;
    waist.moveTo(-46, 196);
    waist.quadTo(0, 205, 46, 196);

    painter.setPen(Qt::NoPen);
    // The floor shadow's alpha rises from 0 to 18 over 1–2 s.
    painter.setBrush(QColor(0, 0, 0, int(18 * ease((t - 1.0) / 1.0))));
    painter.drawEllipse(QPointF(0, 368), 64, 7);

    const double cloth = ease((t - 1.2) / 1.2);
    if (cloth > 0.0) {
        painter.setOpacity(cloth);
        painter.fillPath(torso, mix(kPaper, accent, 0.14));
        painter.fillPath(neckTop, mix(kPaper, accent, 0.30));
        painter.setOpacity(1.0);
    }
    // Torso, neck top and stand draw in that order over 2.4 s.
    strokeInOrder(painter, {torso, neckTop, stand}, ink, ease(t / 2.4));
    strokeInOrder(painter, {seamLeft, seamRight, waist}, detail, ease((t - 1.8) / 1.4));

    // The tape hangs in two strands whose ends trail the sway.
    const double settle = ease((t - 2.8) / 1.6);
    // Unlike the hangers this wave has no phase, and its swing peaks at 7 units.
    const double wave = 2.0 * std::numbers::pi * t / kSwayPeriod;
    const double swing = settle * 7.0 * std::sin(wave);
    QPainterPath tape;
    tape.moveTo(-34, 48);
    tape.cubicTo(-14, 36, 14, 36, 34, 48);
    QPainterPath left;
    left.moveTo(-34, 48);
    // The strand ends move by the full swing, the right one by 1.2 times it, while their tops stay
    // pinned at the neck.
    left.cubicTo(-44, 90, -40 + swing * 0.4, 140, -36 + swing, 186);
    QPainterPath right;
    right.moveTo(34, 48);
    right.cubicTo(46, 100, 38 + swing * 0.4, 160, 30 + swing * 1.2, 214);
    // The tape draws over 2.4–3.6 s as one stroke: down the left strand, across the neck, then
    // down the right.
    const double tapeIn = ease((t - 2.4) / 1.2);
    if (tapeIn > 0.0) {
        const QPen band(mix(kPaper, accent, 0.75), 6.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        QPen ticks(kPaper, 1.0, Qt::SolidLine, Qt::FlatCap);
        ticks.setDashPattern({1.0, 4.0});
        strokeInOrder(painter, {left, tape, right}, band, tapeIn);
        // Tick marks appear only once the band is complete; with a 1-unit pen the dash pattern
        // marks 1 unit in every 5.
        if (tapeIn >= 1.0) {
            for (const QPainterPath& strand : {left, tape, right})
                painter.strokePath(strand, ticks);
        }
    }
    painter.restore();
}

void rail(QPainter& painter, double t, const QColor& accent) {
    // The bar and posts draw in over the first second, before any garment's delay ends.
    constexpr double kRailY = 140;
    const QPen ink(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPainterPath bar;
    bar.moveTo(42, kRailY);
    bar.lineTo(310, kRailY);
    QPainterPath posts;
    posts.moveTo(50, kRailY);
    posts.lineTo(50, 400);
    posts.moveTo(36, 402);
    posts.lineTo(64, 402);
    posts.moveTo(302, kRailY);
    posts.lineTo(302, 400);
    posts.moveTo(288, 402);
    posts.lineTo(316, 402);
    strokeInOrder(painter, {bar, posts}, ink, ease(t / 1.0));

    // Back to front, so each garment hides the one behind it.
    hangGarment(painter, Kind::Dress, QPointF(244, kRailY + 4), 0.56, t, 1.1, 1.9, accent);
    // Delays of 0.5, 0.8 and 1.1 s make the garments appear from left to right, and their
    // different phases keep them from swaying in step.
    hangGarment(painter, Kind::Romper, QPointF(176, kRailY + 4), 0.74, t, 0.8, 0.9, accent);
    hangGarment(painter, Kind::Shirt, QPointF(110, kRailY + 4), 0.56, t, 0.5, 0.0, accent);
}

} // namespace

// The switch has no default, so a value not listed draws nothing.
void drawSketch(QPainter& painter, Sketch sketch, const QColor& accent, double seconds) {
    switch (sketch) {
    case Sketch::DressForm:
        dressForm(painter, seconds, accent);
        break;
    case Sketch::Shirt:
        hangGarment(painter, Kind::Shirt, QPointF(176, 92), 1.05, seconds, 0.0, 0.0, accent);
        break;
    case Sketch::Dress:
        hangGarment(painter, Kind::Dress, QPointF(176, 80), 0.95, seconds, 0.0, 0.0, accent);
        break;
    case Sketch::ChildPair:
        // The smaller dress is drawn first so that the romper, drawn after it, overlaps it.
        hangGarment(painter, Kind::Dress, QPointF(252, 96), 0.6, seconds, 0.6, 1.3, accent);
        hangGarment(painter, Kind::Romper, QPointF(120, 104), 0.95, seconds, 0.0, 0.0, accent);
        break;
    case Sketch::Rail:
        rail(painter, seconds, accent);
        break;
    }
}

} // namespace makeclips
