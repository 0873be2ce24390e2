/*
 * Paints the black picture area with its bevel and owns one hidden label for messages. setMessage
 * shows the label for any non-empty text and hides it for empty text, and message reads back only
 * what is visible. The label is resized with the display, inset by kTextMargin on every side.
 */
#include "MovieDisplay.h"

#include <QLabel>
#include <QPainter>

namespace media {

namespace {
constexpr int kTextMargin = 6;
constexpr int kTextPixels = 10;
} // namespace

MovieDisplay::MovieDisplay(QWidget* parent)
    : QWidget(parent)
    , label(new QLabel(this)) {
    // paintEvent fills every pixel black, so no background clearing is needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    label->setObjectName(QStringLiteral("messageLabel"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Plain text, so a file name holding markup characters is shown as written.
    label->setTextFormat(Qt::PlainText);
    QFont small = label->font();
    small.setPixelSize(kTextPixels);
    label->setFont(small);
    // Light text on the black face, whatever roles the host form hands down to children.
    label->setForegroundRole(QPalette::WindowText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    label->setPalette(pal);
    label->hide();
}

void MovieDisplay::setMessage(const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QString MovieDisplay::message() const {
    // A hidden label means no message, whatever text it holds.
    return label->isHidden() ? QString() : label->text();
}

void MovieDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Base handler first, then the label is fitted inside the margins.
    label->setGeometry(rect().adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin));
}

void MovieDisplay::paintEvent(QPaintEvent*) {
    // One pixel of bevel, the width the engine leaves around the video.
    QPainter painter(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    painter.fillRect(r, Qt::black);
    painter.setPen(pal.color(QPalette::Active, QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(pal.color(QPalette::Active, QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace media
