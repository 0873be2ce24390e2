#include "VideoSurface.h"

#include "Layout.h"

#include <QEvent>
#include <QPainter>

namespace media::engine {

VideoSurface::VideoSurface(QWidget* display, DisplayBounds& bounds, QSize naturalSize)
    : QWidget(display)
    , bounds(bounds)
    , natural(naturalSize) {
    setObjectName(QStringLiteral("videoSurface"));
    // Every pixel is painted from the picture: nothing needs clearing first, and the
    // display underneath never repaints because of us.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Clicks belong to the display (and the form's hit areas), not to the video.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    display->installEventFilter(this);
    place();
}

QImage VideoSurface::present(QImage picture) {
    std::swap(current, picture);
    wasPainted = false;
    // A hidden display gets its resize events only when shown: check the place each time.
    const QRect area = videoArea(parentWidget()->size());
    if (geometry() != centred(drawnSize(natural, area.size()), area))
        place();
    update();
    return picture;
}

void VideoSurface::place() {
    const QRect area = videoArea(parentWidget()->size());
    bounds.set(area.size());
    setGeometry(centred(drawnSize(natural, area.size()), area));
}

bool VideoSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (current.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else if (current.size() == size()) {
        painter.drawImage(0, 0, current);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), current);
    }
    wasPainted = true;
}

} // namespace media::engine
