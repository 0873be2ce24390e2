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
// The em of the face against the picture's height: a twentieth and a fifth more, so that a
// Hangul syllable (about 0.85 em) stands a twentieth of the picture high, and two lines
// still fit the 74 pixels beneath a 640x480 clip in the window's panel.
constexpr double kEmPerPictureHeight = 0.06;
constexpr int kMinPixelSize = 9;
const QColor kBox(0, 0, 0, 210);

QFont captionFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("NanumGothic"), QStringLiteral("NanumBarunGothic"),
                      QStringLiteral("Liberation Sans")});
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

int padding(const QFontMetrics& metrics) {
    return std::max(2, metrics.height() / 8);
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
    return std::max(kMinPixelSize,
                    static_cast<int>(std::ceil(pictureHeight * kEmPerPictureHeight)));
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
    const int needed = kMaxLines * metrics.lineSpacing() + 2 * padding(metrics);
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
    const int pad = padding(metrics);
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

    painter.setFont(font());
    int y = pad;
    for (const QString& line : lines) {
        const int textWidth = metrics.horizontalAdvance(line);
        const QRect box((this->width() - textWidth) / 2 - pad, y, textWidth + 2 * pad,
                        metrics.lineSpacing());
        painter.fillRect(box, kBox);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, line);
        y += metrics.lineSpacing();
    }
}

} // namespace media::engine
