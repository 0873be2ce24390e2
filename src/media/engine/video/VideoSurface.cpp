#include "VideoSurface.h"

#include "Layout.h"
#include "ScreenOutput.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>

namespace media::engine {

namespace {
// Quiet time after the last picture put straight to the window before Qt repaints it.
constexpr int kSettleMs = 150;
} // namespace

// Which way pictures go, each time it changes, for whoever asks (QT_LOGGING_RULES with
// vestora.video.debug=true): silent otherwise.
Q_LOGGING_CATEGORY(videoPath, "vestora.video", QtWarningMsg)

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
    output = ScreenOutput::create(this);
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

VideoSurface::~VideoSurface() = default;

std::function<QImage(QSize)> VideoSurface::imageMaker() const {
    if (!output)
        return {};
    return output->imageMaker();
}

QImage VideoSurface::present(QImage picture) {
    std::swap(current, picture);
    wasPainted = false;
    // A hidden display gets its resize events only when shown, and a window moved to a
    // screen of another scale tells its widgets nothing: check the place each time.
    const QRect area = videoArea(parentWidget()->size());
    if (geometry() != centred(drawnSize(natural, area.size()), area) ||
        devicePixelRatioF() != placedRatio)
        place();
    if (output)
        watchWindow();
    const bool direct = output && isVisible() && output->put(current);
    if (direct) {
        wasPainted = true;
        settle.start();
    } else {
        update();
    }
    if (direct != wentDirect || !told) {
        qCDebug(videoPath).noquote()
            << parentWidget()->objectName() + QStringLiteral(": pictures ") +
                   (direct ? QStringLiteral("straight to the display server")
                           : QStringLiteral("through Qt"));
        wentDirect = direct;
        told = true;
    }
    if (!output)
        return picture;
    // A plain picture (the first, painted through Qt) is not converted into again: every
    // picture after it is one the server can read straight.
    if (!output->owns(picture))
        return {};
    // The server reads a picture within a frame's time or two. Pictures it still holds
    // are kept here, as many as the output says a server keeps; one more is waited for,
    // not set aside for later: so a clip holds only the pictures queued, those held and
    // the one up, and a server that falls behind is sent no more meanwhile.
    lent.push_back(std::move(picture));
    if (lent.size() > output->picturesHeld() && !output->released(lent.front()))
        output->sync();
    if (output->released(lent.front())) {
        QImage back = std::move(lent.front());
        lent.pop_front();
        return back;
    }
    // A server that keeps a picture past that is left to let go of it in its own time: the
    // picture is dropped here and freed once it has.
    if (lent.size() > output->picturesHeld())
        lent.pop_front();
    return {};
}

void VideoSurface::place() {
    const QRect area = videoArea(parentWidget()->size());
    placedRatio = devicePixelRatioF();
    bounds.set(area.size(), placedRatio);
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
    // Before Qt paints any of the window (a widget shown over the video, what the surface
    // covered once hidden or moved), the server's picture must not come out on top of it.
    if (object == watched && event->type() == QEvent::UpdateRequest)
        output->beforeQtPaints();
    return QWidget::eventFilter(object, event);
}

void VideoSurface::hideEvent(QHideEvent*) {
    // Also before any paint Qt does at once, outside its update requests.
    if (output)
        output->withdraw();
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (current.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else if (current.deviceIndependentSize() == QSizeF(size())) {
        painter.drawImage(QPointF(0, 0), current);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), current);
    }
    wasPainted = true;
}

} // namespace media::engine
