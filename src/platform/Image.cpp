#include "Image.h"

#include "Accessible.h"
#include "EventGuard.h"
#include "FocusRing.h"
#include "Pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

TImage::TImage(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    platform::ringOutside(*this);
    // Before anything asks Qt for this element's face, which it then keeps.
    platform::installAccessibleFaces();
}

void TImage::click() {
    if (isEnabled())
        platform::guard([this] { emit onClick(this); });
}

bool TImage::event(QEvent* event) {
    if (!platform::TapGesture::isTouch(*event))
        return QWidget::event(event);
    // Taken whole, so the touch does not also come as a mouse click made from it.
    event->accept();
    if (tap.feed(*this, *static_cast<QTouchEvent*>(event)) == platform::TapGesture::Step::Tapped)
        click();
    return true;
}

void TImage::setPicture(const QImage& picture) {
    pic = picture;
    fitToPicture();
    updateOpacity();
    update();
}

// Where an opaque picture covers the whole element, nothing under it needs painting: Qt
// then leaves out the form's face and any picture beneath, a 1280x1024 fill saved on each
// full repaint.
void TImage::updateOpacity() {
    const bool covers = !pic.isNull() && !pic.hasAlphaChannel() &&
                        QRect(QPoint(0, 0), pic.deviceIndependentSize().toSize()).contains(rect());
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void TImage::resizeEvent(QResizeEvent*) {
    updateOpacity();
}

void TImage::setPictureFile(const QString& path) {
    file = path;
    setPicture(pictures::load(path));
}

void TImage::setAutoSize(bool on) {
    sizeToPicture = on;
    fitToPicture();
}

void TImage::fitToPicture() {
    if (sizeToPicture && !pic.isNull())
        resize(pic.deviceIndependentSize().toSize());
}

void TImage::paintEvent(QPaintEvent*) {
    if (pic.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, pic);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    pressed = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    pressed = false;
    if (inside)
        click();
}
