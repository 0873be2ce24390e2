#include "Labels.h"

#include "Style.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace artwork {

namespace {

// The smallest pixel size we accept before giving up on a label: below it Hangul blurs.
constexpr int kSmallestPx = 8;

struct Run {
    QString text;
    QFont font;
    QRgb colour;
};

QFont wordFont(Language language, int px) {
    return language == Language::Korean ? style::font(style::kHangulSans, px, QFont::Bold)
                                        : style::font(style::kLatinNarrow, px, QFont::Bold);
}

QFont countFont(int wordPx) {
    return style::font(style::kLatinSans, std::max(kSmallestPx, wordPx - 3));
}

QFont titleFont(Language language, int px) {
    QFont f = language == Language::Korean ? style::font(style::kHangulSerif, px)
                                           : style::font(style::kLatinSerif, px);
    if (language == Language::English)
        f.setItalic(true);
    return f;
}

QFont buttonFont(Language language, int px) {
    QFont f = language == Language::Korean ? style::font(style::kHangulSans, px, QFont::Bold)
                                           : style::font(style::kLatinSans, px, QFont::Bold);
    if (language == Language::English)
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    return f;
}

// The ink of `text` drawn with its baseline's left end at `origin`.
QRectF inkOf(const QString& text, const QFont& font, QPointF origin) {
    return QFontMetricsF(font).tightBoundingRect(text).translated(origin);
}

// Tight bounds come rounded out to whole pixels, and every origin here is snapped to whole
// pixels, so ink inside the bounds means no antialiased pixel outside them either.
bool clear(const QRectF& ink, const QRect& bounds) {
    return ink.isEmpty() || QRectF(bounds).contains(ink);
}

void drawRun(QPainter& p, const Run& run, QPointF origin) {
    p.setFont(run.font);
    p.setPen(QColor::fromRgb(run.colour));
    p.drawText(origin, run.text);
}

void hairline(QPainter& p, QPointF from, QPointF to, QColor colour) {
    p.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from, to);
}

// Categories: the word at the left, its count at the right, a rule along the bottom edge
// that descenders may cross. One type setting serves all categories of a picture, so that
// labels side by side share their baseline and rule; positions are offsets from the top of
// a label's ink bounds, which is the same for labels in one row.
struct CategoryType {
    int px;
    int baseline;
    int rule;
};

std::optional<CategoryType> categoryType(const std::vector<const HotLabel*>& categories, int px) {
    int height = std::numeric_limits<int>::max();
    QString words;
    for (const HotLabel* label : categories) {
        height = std::min(height, inkBounds(*label).height());
        words += label->text + label->count;
    }
    const QFont font = wordFont(categories.front()->language, px);
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(words);
    const int rule = height - 1;
    const int baseline = std::min(rule - 2, rule - static_cast<int>(std::ceil(ink.bottom())));
    if (baseline + ink.top() < 0)
        return std::nullopt;

    for (const HotLabel* label : categories) {
        const QRect bounds = inkBounds(*label);
        const QRectF word = QFontMetricsF(font).tightBoundingRect(label->text);
        const QRectF count = QFontMetricsF(countFont(px)).tightBoundingRect(label->count);
        if (word.left() < 0 || word.right() + 3 + count.width() > bounds.width())
            return std::nullopt;
    }
    return CategoryType{px, baseline, rule};
}

CategoryType categoryType(const std::vector<const HotLabel*>& categories) {
    int px = categories.front()->language == Language::Korean ? 13 : 12;
    for (; px > kSmallestPx; --px)
        if (const auto type = categoryType(categories, px))
            return *type;
    return CategoryType{kSmallestPx, 0, 0}; // nothing fits; the tests will say so
}

void paintCategory(QPainter& p, const HotLabel& label, const CategoryType& type) {
    const QRect bounds = inkBounds(label);
    const double ruleY = bounds.top() + type.rule + 0.5;
    hairline(p, QPointF(bounds.left(), ruleY), QPointF(bounds.right() + 1, ruleY),
             QColor::fromRgb(style::kGreyMid));
    const double baseline = bounds.top() + type.baseline;
    drawRun(p, {label.text, wordFont(label.language, type.px), style::kInk},
            QPointF(bounds.left(), baseline));
    const QFont count = countFont(type.px);
    const double countRight = QFontMetricsF(count).tightBoundingRect(label.count).right();
    drawRun(p, {label.count, count, style::kAccent},
            QPointF(std::floor(bounds.right() + 1 - countRight), baseline));
}

// An arrow pointing right, drawn with lines so that it stays crisp at any size.
void arrow(QPainter& p, QPointF tip, double size, QColor colour) {
    p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(tip - QPointF(size * 1.9, 0), tip);
    p.drawLine(tip - QPointF(size * 0.6, size * 0.6), tip);
    p.drawLine(tip - QPointF(size * 0.6, -size * 0.6), tip);
}

void paintTitle(QPainter& p, const HotLabel& label) {
    const QRect bounds = inkBounds(label);
    const QRect textZone(bounds.left(), bounds.top(), bounds.width() - 24, bounds.height() - 3);
    int px = 22;
    QFont font;
    QPointF origin;
    for (; px > kSmallestPx; --px) {
        font = titleFont(label.language, px);
        const QFontMetricsF metrics(font);
        origin = QPointF(textZone.left() + 1,
                         textZone.bottom() + 1 - std::ceil(metrics.descent() * 0.8));
        if (clear(inkOf(label.text, font, origin), textZone))
            break;
    }
    p.setFont(font);
    p.setPen(QColor::fromRgb(style::kInk));
    p.drawText(origin, label.text);

    const double ruleY = bounds.bottom() + 0.5;
    hairline(p, QPointF(bounds.left(), ruleY), QPointF(bounds.right() + 1, ruleY),
             QColor::fromRgb(style::kInk));
    const double xHeight = QFontMetricsF(font).xHeight();
    arrow(p, QPointF(bounds.right() - 1.5, std::round(origin.y() - xHeight / 2) + 0.5), 6,
          QColor::fromRgb(style::kAccent));
}

void paintButton(QPainter& p, const HotLabel& label) {
    const QRectF plate = QRectF(label.rect);
    QPainterPath shape;
    shape.addRoundedRect(plate, 2.0, 2.0);
    p.fillPath(shape, QColor::fromRgb(style::kInk));

    // A stitched edge inside the plate, like a woven garment label.
    QPen stitch(QColor(236, 226, 208, 150), 1.0, Qt::CustomDashLine, Qt::FlatCap);
    stitch.setDashPattern({2.0, 2.0});
    p.setPen(stitch);
    p.setBrush(Qt::NoBrush);
    p.drawRect(plate.adjusted(3.5, 3.5, -3.5, -3.5));

    const QRect textZone = label.rect.adjusted(7, 6, -7, -6);
    for (int px = 15; px >= kSmallestPx; --px) {
        const QFont font = buttonFont(label.language, px);
        const QFontMetricsF metrics(font);
        const QRectF tight = metrics.tightBoundingRect(label.text);
        // Centre the ink, not the advance, then snap to whole pixels for crisp stems.
        const QPointF origin(std::round(textZone.center().x() + 0.5 - tight.center().x()),
                             std::round(textZone.center().y() + 0.5 - tight.center().y()));
        if (clear(tight.translated(origin), textZone) || px == kSmallestPx) {
            drawRun(p, {label.text, font, style::kCardPaper}, origin);
            return;
        }
    }
}

} // namespace

QRect inkBounds(const HotLabel& label) {
    return label.kind == HotLabel::Kind::Button ? label.rect : label.rect.adjusted(1, 1, -1, -1);
}

void paintHotLabels(QPainter& p, const std::vector<HotLabel>& labels) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    std::vector<const HotLabel*> categories;
    for (const HotLabel& label : labels)
        if (label.kind == HotLabel::Kind::Category)
            categories.push_back(&label);
    const CategoryType type = categories.empty() ? CategoryType{} : categoryType(categories);
    for (const HotLabel& label : labels) {
        switch (label.kind) {
        case HotLabel::Kind::Button:
            paintButton(p, label);
            break;
        case HotLabel::Kind::Title:
            paintTitle(p, label);
            break;
        case HotLabel::Kind::Category:
            paintCategory(p, label, type);
            break;
        }
    }
    p.restore();
}

} // namespace artwork
