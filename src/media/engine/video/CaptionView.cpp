#include "CaptionView.h"

#include "Layout.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace media::engine {

namespace {
constexpr int kMaxLines = 2;
constexpr int kMinPixelSize = 9;
constexpr int kPadding = 2;
const QColor kBox(0, 0, 0, 210);
// The letters that reach highest and lowest in both scripts: a line is as tall as their ink.
const QString kReach = QStringLiteral("\uD55C\uAE00\u00C9gjy");

QFont captionFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("NanumGothic"), QStringLiteral("NanumBarunGothic"),
                      QStringLiteral("Liberation Sans")});
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// A line's ink, from the top of its highest letter to the foot of its lowest, as an offset
// from the baseline.
QRect lineInk(const QFontMetrics& metrics) {
    return metrics.tightBoundingRect(kReach);
}
} // namespace

CaptionView::CaptionView(QWidget* display, QWidget* picture)
    : QWidget(display)
    , display(display)
    , picture(picture) {
    setObjectName(QStringLiteral("captionView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    display->installEventFilter(this);
    if (picture)
        picture->installEventFilter(this);
    place();
    showOrHide();
}

int CaptionView::pixelSizeFor(int pictureHeight) {
    // The smallest size whose capitals stand a twentieth of the picture high (Hangul stands
    // higher still): measured, not assumed, so another face keeps the promise too.
    const int wanted = std::max(1, pictureHeight / 20);
    int size = std::max(kMinPixelSize, wanted);
    while (QFontMetrics(captionFont(size)).tightBoundingRect(QStringLiteral("E")).height() <
               wanted &&
           size < 4 * wanted)
        ++size;
    return size;
}

void CaptionView::setText(const QString& text) {
    if (text == words)
        return;
    words = text;
    showOrHide();
    update();
}

void CaptionView::setOn(bool value) {
    on = value;
    showOrHide();
}

void CaptionView::showOrHide() {
    setVisible(on && !words.isEmpty());
}

bool CaptionView::eventFilter(QObject* object, QEvent* event) {
    if ((object == display || object == picture) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(object, event);
}

void CaptionView::place() {
    if (!display)
        return;
    const QRect area = videoArea(display->size());
    const QRect shown = picture ? picture->geometry() : area;
    const QFont font = captionFont(pixelSizeFor(shown.height()));
    setFont(font);
    const QFontMetrics metrics(font);
    const int needed = kMaxLines * lineInk(metrics).height() + 2 * kPadding;
    const int below = area.bottom() - shown.bottom();
    // Beneath the picture where there is room; over its lower edge only where there is not.
    const int top =
        below >= needed ? shown.bottom() + 1 : std::max(area.top(), area.bottom() + 1 - needed);
    setGeometry(area.left(), top, area.width(), std::min(needed, area.bottom() + 1 - top));
}

void CaptionView::paintEvent(QPaintEvent*) {
    if (words.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int pad = kPadding;
    const QRect ink = lineInk(metrics);
    const int step = ink.height();
    const int width = std::max(1, this->width() - 2 * pad);

    // Wrapped at words, two lines at most; what does not fit ends the second in an ellipsis.
    QStringList lines;
    const QStringList paragraphs = words.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width - 2 * pad);
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    if (lines.size() > kMaxLines) {
        const QString rest = QStringList(lines.mid(kMaxLines - 1)).join(QLatin1Char(' '));
        lines = lines.mid(0, kMaxLines - 1);
        lines.append(metrics.elidedText(rest, Qt::ElideRight, width - 2 * pad));
    }

    // One dark box round the lines, each line's box as wide as its words.
    painter.setFont(font());
    painter.setPen(Qt::white);
    int top = 0;
    for (const QString& line : lines) {
        const int textWidth = metrics.horizontalAdvance(line);
        const int left = (this->width() - textWidth) / 2;
        const int boxTop = top == 0 ? 0 : top + pad;
        const int boxBottom = top + pad + step + (&line == &lines.back() ? pad : 0);
        painter.fillRect(QRect(left - 2 * pad, boxTop, textWidth + 4 * pad, boxBottom - boxTop),
                         kBox);
        painter.drawText(QPoint(left, top + pad - ink.top()), line);
        top += step;
    }
}

} // namespace media::engine
