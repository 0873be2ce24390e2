/*
 * Paints clip frames on a logical 640x480 page that is scaled to the output size. The constructor
 * sets the fonts by language, fits the title once to fix titleBox, and then paints the still
 * paper, stage and rules into background. paint copies that image under each frame and then draws
 * the sketch, the kicker, title and subtitle eased in by time, a progress bar and the footer. Each
 * frame depends only on its index, so frames can be painted in any order.
 */
#include "FramePainter.h"

#include "GarmentSketch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace makeclips {
namespace {

constexpr double kPageWidth = 640.0;
constexpr double kPageHeight = 480.0;
const QColor kInk(0x2f, 0x2b, 0x28);
const QColor kPaperTop(0xf5, 0xf0, 0xe8);
const QColor kPaperBottom(0xec, 0xe5, 0xd9);
const QRectF kStage(32, 44, 288, 376);
constexpr double kTextLeft = 352;
constexpr double kTextWidth = 256;
constexpr double kKickerBaseline = 150;
constexpr double kTitleTop = 184;
constexpr double kFootRule = 438;
constexpr double kFootBaseline = 458;

// This is smoothstep on a clamped input: 0 before the span and 1 after it, with 0.25 giving
// 0.15625 and 0.5 giving 0.5.
double ease(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v * v * (3.0 - 2.0 * v);
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QFont font(const QStringList& families, int pixelSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting); // the page is scaled to the clip's size
    return f;
}

// Truncates to whole seconds, so 75.9 s shows as "1:15".
QString clock(double seconds) {
    const int whole = int(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

FramePainter::FramePainter(ClipLook look, QSize size, int frames, double framesPerSecond)
    : look(std::move(look))
    , size(size)
    , frames(frames)
    , framesPerSecond(framesPerSecond) {
    const QStringList gothic{QStringLiteral("NanumGothic"), QStringLiteral("NanumBarunGothic")};
    const QStringList sans{QStringLiteral("NanumSquare"), QStringLiteral("Liberation Sans"),
                           QStringLiteral("NanumGothic")};
    kickerFont = font(gothic, 12, QFont::Bold);
    // Latin capitals get wider tracking than Hangul.
    kickerFont.setLetterSpacing(QFont::AbsoluteSpacing, this->look.korean ? 1.0 : 2.2);
    titleFont = this->look.korean
                    ? font({QStringLiteral("NanumMyeongjo"), QStringLiteral("NanumGothic")}, 44,
                           QFont::Bold)
                    : font(sans, 42, QFont::Bold);
    subtitleFont = font(this->look.korean ? gothic : sans, 16, QFont::Normal);
    footFont = font({QStringLiteral("NanumGothicCoding"), QStringLiteral("Liberation Mono")}, 11,
                    QFont::Normal);
    // fitTitle starts from the size titleFont was just given, so it must follow the font setup,
    // and paint later relies on the titleBox it leaves.
    fitTitle();
    paintBackground();
}

// One line if the title fits at 32 px or more, else the largest size (down to 24 px) that
// fits in two lines: a short title is not broken just to be larger.
void FramePainter::fitTitle() {
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter measure(&scratch);
    const QRectF column(kTextLeft, kTitleTop, kTextWidth, 200);
    const int largest = titleFont.pixelSize();
    // The one-line pass tries 42 or 44 px down to 32 in 2 px steps, and the two-line pass starts
    // again from the top down to 24. If nothing fits, titleFont and titleBox stay at the last size
    // tried, 24 px.
    for (const auto& [lines, smallest] : {std::pair{1, 32}, std::pair{2, 24}}) {
        for (int pixels = largest; pixels >= smallest; pixels -= 2) {
            titleFont.setPixelSize(pixels);
            measure.setFont(titleFont);
            titleBox = measure.boundingRect(column, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                            look.title);
            const double lineHeight = QFontMetricsF(titleFont).lineSpacing();
            // Allows 0.2 of a line spacing as slack, so one line may be up to 1.2 spacings tall
            // and two lines up to 2.2.
            if (titleBox.width() <= kTextWidth && titleBox.height() <= (lines + 0.2) * lineHeight)
                return;
        }
    }
}

void FramePainter::paintBackground() {
    // The image is opaque and drawn at the device origin under each frame, so frames are expected
    // to have this same size.
    background = QImage(size, QImage::Format_RGB32);
    QPainter p(&background);
    p.setRenderHint(QPainter::Antialiasing);
    // The x and y scales differ when the clip is not 4:3, which stretches the page rather than
    // letterboxing it.
    p.scale(size.width() / kPageWidth, size.height() / kPageHeight);

    QLinearGradient paper(0, 0, 0, kPageHeight);
    paper.setColorAt(0, kPaperTop);
    paper.setColorAt(1, kPaperBottom);
    p.fillRect(QRectF(0, 0, kPageWidth, kPageHeight), paper);

    QLinearGradient stage(kStage.topLeft(), kStage.bottomLeft());
    stage.setColorAt(0, withAlpha(look.accent, 14));
    stage.setColorAt(1, withAlpha(look.accent, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(stage);
    p.drawRoundedRect(kStage, 6, 6);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(look.accent, 70), 1.0));
    // The .5 offsets put the 1-unit border on pixel centres at native scale, which keeps it crisp.
    p.drawRect(QRectF(14.5, 14.5, kPageWidth - 29, kPageHeight - 29));

    p.setPen(QPen(withAlpha(kInk, 40), 1.0));
    p.drawLine(QPointF(kStage.left(), kFootRule), QPointF(kPageWidth - 32, kFootRule));
}

void FramePainter::paint(QImage& frame, int index) const {
    // The time comes from the frame index, so frame 30 at 30 fps is at 1.0 s.
    const double t = index / framesPerSecond;
    QPainter p(&frame);
    p.drawImage(0, 0, background);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.scale(size.width() / kPageWidth, size.height() / kPageHeight);

    drawSketch(p, look.sketch, look.accent, t);

    // Timeline: the kicker fades in over 0.2–0.8 s, its rule grows to 48 units over 0.4–1.3 s, the
    // title fades over 0.5–1.3 s while rising 8 units, and the subtitle fades over 1.0–1.8 s.
    const double kicker = ease((t - 0.2) / 0.6);
    p.setOpacity(kicker);
    p.setFont(kickerFont);
    p.setPen(look.accent);
    p.drawText(QPointF(kTextLeft, kKickerBaseline), look.kicker);
    p.fillRect(QRectF(kTextLeft, kKickerBaseline + 14, 48 * ease((t - 0.4) / 0.9), 2), look.accent);

    const double title = ease((t - 0.5) / 0.8);
    p.setOpacity(title);
    p.setFont(titleFont);
    p.setPen(kInk);
    const QRectF titleAt = titleBox.translated(0, 8 * (1.0 - title));
    p.drawText(titleAt, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, look.title);

    p.setOpacity(ease((t - 1.0) / 0.8));
    p.setFont(subtitleFont);
    p.setPen(withAlpha(kInk, 170));
    // The subtitle is placed under the fitted titleBox, not under the sliding titleAt, so it stays
    // still while the title rises.
    p.drawText(QRectF(kTextLeft, titleBox.bottom() + 14, kTextWidth, 60),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, look.subtitle);
    p.setOpacity(1.0);

    // Using index + 1 fills the bar on the last frame: with 100 frames, index 0 gives 0.01 and
    // index 99 gives the full 576 units.
    const double done = double(index + 1) / frames;
    p.fillRect(QRectF(kStage.left(), kFootRule - 1, (kPageWidth - 64) * done, 2),
               withAlpha(look.accent, 200));
    p.setFont(footFont);
    p.setPen(withAlpha(kInk, 150));
    p.drawText(QPointF(kStage.left(), kFootBaseline),
               clock(t) + QStringLiteral("  ·  ") + look.language);
    const QString counter = QStringLiteral("frame %1 / %2").arg(index + 1).arg(frames);
    const double counterWidth = QFontMetricsF(footFont).horizontalAdvance(counter);
    // The counter is right-aligned to x = 608 by its measured advance.
    p.drawText(QPointF(kPageWidth - 32 - counterWidth, kFootBaseline), counter);
}

} // namespace makeclips
