#include "Image.h"

#include "Application.h"
#include "Pictures.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{}

void TImage::setPicture(const QPixmap& picture)
{
    pic = picture;
    fitToPicture();
    update();
}

void TImage::setPictureFile(const QString& path)
{
    file = path;
    setPicture(QPixmap::fromImage(pictures::load(path)));
}

void TImage::setAutoSize(bool on)
{
    sizeToPicture = on;
    fitToPicture();
}

void TImage::fitToPicture()
{
    if (sizeToPicture && !pic.isNull())
        resize(pic.deviceIndependentSize().toSize());
}

void TImage::paintEvent(QPaintEvent*)
{
    if (pic.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, pic);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    pressed = false;
    if (click)
        Application->guard([this] { emit onClick(this); });
}
