/*
 * Paints the start picture and the two selection sheets, leaving out their hot labels. Both begin
 * with card(), a seeded paper texture inside a one-pixel grey border, and then paint swatches,
 * garments, rules and text over it in order, so later strokes cover earlier ones. All text goes
 * through write(), which aligns by ink width rather than advance, rounds the x position to a whole
 * pixel, and switches to outline paths from kLargeTypePx up. selectionSheet takes each string from
 * the Korean or the English half of a words pair, and uses a different paper seed for each
 * language.
 */
#include "Compositions.h"

#include "Outlines.h"
#include "Paper.h"
#include "PictureWords.h"
#include "Sketches.h"
#include "Style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace artwork {

namespace {

// The card stock behind every sheet built by card().
constexpr PaperStyle kCard{style::kCardPaper, 1.3, 1.0, 700, 0.07};

// From this size up, type is set as outlines (see Outlines.h).
constexpr int kLargeTypePx = 40;

// Takes the font by value and returns the changed copy, so callers can build a tracked font within
// an expression.
QFont tracked(QFont font, double spacingPx) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacingPx);
    return font;
}

// Letter spacing also follows the last letter; leave it out when aligning to a right edge.
double inkWidth(const QString& text, const QFont& font) {
    // Absolute spacing is added after every character, the last one included. With latinCaps(10)
    // the spacing is 3 px, so the advance is 3 px wider than the ink and a right-aligned line
    // would stop 3 px short of its edge.
    return QFontMetricsF(font).horizontalAdvance(text) - font.letterSpacing();
}

// Shrinks the font until the text fits the width: the lines are written in two languages
// and must not run into what stands beside them.
QFont fitted(QFont font, const QString& text, double width) {
    // Steps down one pixel at a time and stops at 8 px even if the text is still too wide, so the
    // returned font may still overflow.
    while (font.pixelSize() > 8 && inkWidth(text, font) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// Only right and centre alignment move the start point; any other flag is treated as left.
void write(QPainter& p, const QString& text, const QFont& font, QRgb colour, QPointF baseline,
           Qt::AlignmentFlag align = Qt::AlignLeft) {
    double x = baseline.x();
    if (align == Qt::AlignRight)
        x -= inkWidth(text, font);
    else if (align == Qt::AlignHCenter)
        x -= inkWidth(text, font) / 2;
    // Only x is rounded; the baseline y is used as given.
    const QPointF origin(std::round(x), baseline.y());
    // Of the calls here, only the 60 px wordmark and the 112 px number reach this branch.
    if (font.pixelSize() >= kLargeTypePx) {
        p.fillPath(outlinedText(text, font, origin), QColor::fromRgb(colour));
        return;
    }
    p.setFont(font);
    p.setPen(QColor::fromRgb(colour));
    p.drawText(origin, text);
}

// The half-pixel offset centres the one-pixel pen on row y, so the line fills exactly that row
// rather than two half-covered rows. The flat cap stops it at x1.
void rule(QPainter& p, double x0, double x1, int y, QRgb colour) {
    p.setPen(QPen(QColor::fromRgb(colour), 1.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x0, y + 0.5), QPointF(x1, y + 0.5));
}

// The 0.5 offsets put the border exactly on the outermost ring of pixels.
QImage card(QSize size, std::uint64_t seed) {
    QImage image = paper(size, kCard, seed);
    QPainter p(&image);
    p.setPen(QPen(QColor::fromRgb(style::kGreyLight), 1.0));
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return image;
}

// Tracking is 30% of the size: 10 px caps get 3 px spacing.
QFont latinCaps(double px) {
    return tracked(style::font(style::kLatinSans, px), px * 0.3);
}

} // namespace

// The coat is drawn after the swatches so that it lies over them.
QImage startPicture(QSize size) {
    QImage image = card(size, 501);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A second frame 14 px inside the card's edge border.
    p.setPen(QPen(QColor::fromRgb(style::kGreyLight), 1.0));
    p.drawRect(QRectF(14.5, 14.5, size.width() - 29, size.height() - 29));

    // The fabric studies behind the season's coat.
    drawSwatch(p, Weave::Herringbone, QRectF(482, 42, 118, 150), -8, qRgb(216, 205, 186),
               qRgb(120, 104, 86));
    drawSwatch(p, Weave::Check, QRectF(522, 132, 96, 124), 6, qRgb(196, 192, 184),
               qRgb(70, 66, 62));
    drawSwatch(p, Weave::Twill, QRectF(478, 214, 96, 104), -4, qRgb(150, 78, 58), qRgb(96, 44, 32));
    drawGarment(p, Garment::Coat, QRectF(392, 40, 150, 300), QColor::fromRgb(style::kInk));

    const int left = 46;
    write(p, QString::fromUtf8(words::kArchive), latinCaps(10), style::kGreyDark, {left, 64});
    rule(p, left, left + 28, 76, style::kAccent);

    QFont wordmark = tracked(style::font(style::kLatinSerif, 60), 8);
    write(p, QString::fromUtf8(words::kWordmark), wordmark, style::kInk, {left - 2, 160});

    QFont number = style::font(style::kLatinSerif, 112);
    number.setItalic(true);
    write(p, QString::fromUtf8(words::kNumber), number, style::kAccent, {left - 6, 282});

    // 128 px to the right of the left margin, at x 174.
    const int column = left + 128;
    write(p, QString::fromUtf8(words::kVolume), latinCaps(13), style::kInk, {column, 222});
    rule(p, column, column + 150, 234, style::kGreyMid);
    QFont italic = style::font(style::kLatinSerif, 15);
    italic.setItalic(true);
    write(p, QString::fromUtf8(words::kTagline.english), italic, style::kGreyDark, {column, 256});
    write(p, QString::fromUtf8(words::kTagline.korean), style::font(style::kHangulSerif, 13),
          style::kGreyDark, {column, 278});

    write(p, QString::fromUtf8(words::kStartFooter), latinCaps(8.5), style::kGreyMid, {left, 470});

    // Above the buttons, the only instruction on the sheet, in both languages.
    const QString ask = QString::fromUtf8(words::kAskLanguage.korean);
    const QString askEnglish = QString::fromUtf8(words::kAskLanguage.english);
    QFont askFont = style::font(style::kHangulSans, 12);
    QFont askEnglishFont = style::font(style::kLatinSerif, 13);
    askEnglishFont.setItalic(true);
    // The English line's ink ends at x 615.
    write(p, askEnglish, askEnglishFont, style::kGreyDark, {615, 372}, Qt::AlignRight);
    // The Korean line is right-aligned to end 14 px before the English ink begins, so the two read
    // as one line.
    write(p, ask, askFont, style::kGreyDark, {615 - inkWidth(askEnglish, askEnglishFont) - 14, 372},
          Qt::AlignRight);
    return image;
}

QImage selectionSheet(QSize size, Language language, int totalDesigns) {
    const bool korean = language == Language::Korean;
    // Separate seeds give the Korean and English sheets different paper grain.
    QImage image = card(size, korean ? 611 : 612);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const double left = 24, right = size.width() - 24;
    write(p, QString::fromUtf8(words::kSheetHeader), latinCaps(10), style::kGreyDark, {left, 34});
    if (korean)
        write(p, QString::fromUtf8(words::kSheetKind.korean), style::font(style::kHangulSans, 12),
              style::kGreyDark, {right, 34}, Qt::AlignRight);
    else
        write(p, QString::fromUtf8(words::kSheetKind.english), latinCaps(10), style::kGreyDark,
              {right, 34}, Qt::AlignRight);
    rule(p, left, right, 44, style::kGreyLight);

    // Sized by words::kPlates so that garment i stands above name i.
    constexpr std::array<Garment, words::kPlates.size()> plates{
        Garment::Coat, Garment::Dress, Garment::Shirt, Garment::Trousers, Garment::Romper};
    // Equal columns across the margins: on a 640 px sheet, (616 − 24) / 5 gives 118.4 px per
    // plate.
    const double cell = (right - left) / double(plates.size());
    const QFont numberFont = latinCaps(9);
    const QFont nameFont =
        korean ? style::font(style::kHangulSans, 12) : style::font(style::kLatinSerif, 13);
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const double x = left + cell * i;
        drawGarment(p, plates[i], QRectF(x + 6, 60, cell - 12, 180), QColor::fromRgb(style::kInk));
        const double middle = x + cell / 2;
        // Width 2 with a '0' fill turns index 0 into "No. 01".
        write(p, QStringLiteral("No. %1").arg(i + 1, 2, 10, QLatin1Char('0')), numberFont,
              style::kAccent, {middle, 262}, Qt::AlignHCenter);
        write(p, QString::fromUtf8(korean ? words::kPlates[i].korean : words::kPlates[i].english),
              nameFont, style::kInk, {middle, 280}, Qt::AlignHCenter);
    }
    rule(p, left, right, 296, style::kGreyLight);

    const QString total = QString::number(totalDesigns);
    QStringList lines;
    for (const words::Pair& line : words::kSheetLines)
        lines.push_back(QString::fromUtf8(korean ? line.korean : line.english));
    // Only the first line takes the total, in place of its lowest-numbered placeholder.
    lines.front() = lines.front().arg(total);
    QFont body =
        korean ? style::font(style::kHangulSerif, 13) : style::font(style::kLatinSerif, 14);
    // fitted only ever shrinks the font, so after every line has been checked the font fits the
    // widest of them and all lines share one size.
    for (const QString& line : lines)
        body = fitted(body, line, right - left);
    // Baselines fall every 20 px from y 322; the last line is grey and the others are ink.
    for (int i = 0; i < lines.size(); ++i)
        write(p, lines[i], body, i == lines.size() - 1 ? style::kGreyDark : style::kInk,
              {left, 322.0 + 20 * i});

    // The cloths of the season, as chips cut from the bolts, named in PictureWords.h's order.
    struct Chip {
        Weave weave;
        QRgb cloth;
        QRgb thread;
    };
    // Indexed together with words::kChips, so chip i is named by kChips[i].
    const std::array<Chip, words::kChips.size()> chips{{
        {Weave::Twill, qRgb(150, 78, 58), qRgb(96, 44, 32)},
        {Weave::Herringbone, qRgb(216, 205, 186), qRgb(120, 104, 86)},
        {Weave::Check, qRgb(196, 192, 184), qRgb(70, 66, 62)},
    }};
    const QFont chipFont =
        korean ? style::font(style::kHangulSans, 11) : style::font(style::kLatinSerif, 12);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        // Chips sit 96 px apart from x 28, giving 28, 124 and 220. The middle chip gets 2 where
        // its neighbours get -2, so it leans the other way.
        const double x = left + 4 + 96.0 * i;
        drawSwatch(p, chips[i].weave, QRectF(x, 396, 52, 44), i == 1 ? 2 : -2, chips[i].cloth,
                   chips[i].thread);
        write(p, QString::fromUtf8(korean ? words::kChips[i].korean : words::kChips[i].english),
              chipFont, style::kGreyDark, {x, 462});
    }
    return image;
}

} // namespace artwork
