#include "VideoSurface.h"

#include "Layout.h"
#include "X11Output.h"

#include <QEvent>
#include <QPainter>

namespace media::engine {

namespace {
// Quiet time after the last picture put straight to the window before Qt repaints it.
constexpr int kSettleMs = 150;
} // namespace

VideoSurface::VideoSurface(QWidget* display, PictureBounds& bounds, QSize naturalSize)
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
    output = X11Output::create(this);
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

VideoSurface::~VideoSurface() = default;

std::function<QImage(QSize)> VideoSurface::imageMaker() const {
    if (!output)
        return {};
    return [](QSize size) { return X11Output::sharedImage(size); };
}

QImage VideoSurface::present(QImage picture) {
    std::swap(current, picture);
    wasPainted = false;
    // A hidden display gets its resize events only when shown: check the place each time.
    const QRect area = videoArea(parentWidget()->size());
    if (geometry() != centred(drawnSize(natural, area.size()), area))
        place();
    if (output)
        watchWindow();
    if (output && isVisible() && output->put(current)) {
        wasPainted = true;
        settle.start();
    } else {
        update();
    }
    if (!output)
        return picture;
    // A plain picture (the first, painted through Qt) is not converted into again: every
    // picture after it is one the server can read straight.
    if (!X11Output::owns(picture))
        return {};
    // The server reads a picture well within a frame's time. One it has still not read
    // when the next is put is waited for, not set aside for later: so a clip holds only
    // the pictures queued and the one up, and a server that falls behind is sent no more
    // meanwhile.
    if (!X11Output::released(picture))
        output->sync();
    return picture;
}

void VideoSurface::place() {
    const QRect area = videoArea(parentWidget()->size());
    bounds.set(area.size());
    setGeometry(centred(drawnSize(natural, area.size()), area));
}

void VideoSurface::watchWindow() {
    QWidget* now = window();
    if (now == watched)
        return;
    if (watched)
        watched->removeEventFilter(this);
    watched = now;
    watched->installEventFilter(this);
}

bool VideoSurface::eventFilter(QObject* object, QEvent* event) {
    if (object == parentWidget() && event->type() == QEvent::Resize)
        place();
    // Pictures go on a connection of their own, which the server does not order with
    // Qt's: before Qt paints any of the window (a widget shown over the video, what the
    // surface covered once hidden), the server has read every picture sent, or a late one
    // would land on top of what Qt paints and stay there.
    if (object == watched && event->type() == QEvent::UpdateRequest)
        output->sync();
    return QWidget::eventFilter(object, event);
}

void VideoSurface::hideEvent(QHideEvent*) {
    // Also before any paint Qt does at once, outside its update requests.
    if (output)
        output->sync();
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
