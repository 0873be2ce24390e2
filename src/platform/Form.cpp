#include "Form.h"

#include "EventGuard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace {
constexpr int kFrameLookIntervalMs = 100;
constexpr int kFrameLooks = 15;
} // namespace

TForm::TForm(QWidget* parent)
    : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    frameWatch.setInterval(kFrameLookIntervalMs);
    connect(&frameWatch, &QTimer::timeout, this, [this] {
        if (--frameLooksLeft <= 0)
            frameWatch.stop();
        fitFrameToDesignBounds(Fit::Insist);
        noticeSize();
    });
}

// The platform's own idea of the frame, read afresh: QWidget's copy is renewed only when the
// window moves or changes size.
QMargins TForm::frameMargins() const {
    if (const QWindow* window = windowHandle(); window && isWindow())
        return window->frameMargins();
    return {};
}

QSize TForm::outerSize() const {
    const QMargins margins = frameMargins();
    return size().grownBy(margins);
}

void TForm::watchFrame() {
    frameLooksLeft = kFrameLooks;
    frameWatch.start();
}

void TForm::setFontHeight(int pixels) {
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
}

void TForm::setDesignBounds(const QRect& outer) {
    outerDesign = outer;
    fittedMargins.reset();
    // A position set on a window is its frame's; the size waits for the frame to be known.
    move(outer.topLeft());
    resize(outer.size());
    fitFrameToDesignBounds();
}

void TForm::fitFrameToDesignBounds(Fit fit) {
    // A Wayland compositor alone decides where a window lies and how large it is.
    if (outerDesign.isNull() || !isWindow() || !isVisible() || windowState() != Qt::WindowNoState ||
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    const QMargins margins = frameMargins();
    if (fittedMargins == margins) {
        // A window manager may put a restored window back where it lay before our last move
        // reached it: for a moment after a change of state, a frame of the design size is
        // moved onto the design position. One of another size was resized by someone else.
        const QRect frame(geometry().topLeft() - QPoint(margins.left(), margins.top()),
                          size().grownBy(margins));
        if (fit == Fit::Insist && frame.size() == outerDesign.size() &&
            frame.topLeft() != outerDesign.topLeft())
            move(outerDesign.topLeft());
        return;
    }
    fittedMargins = margins;
    move(outerDesign.topLeft());
    resize(outerDesign.width() - margins.left() - margins.right(),
           outerDesign.height() - margins.top() - margins.bottom());
}

bool TForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowStateChange:
        watchFrame();
        [[fallthrough]];
    case QEvent::Resize:
    case QEvent::Move:
        fitFrameToDesignBounds();
        noticeSize();
        break;
    default:
        break;
    }
    return handled;
}

void TForm::noticeSize() {
    const QSize outer = outerSize();
    if (outer == lastOuterSize)
        return;
    lastOuterSize = outer;
    platform::guard([this] { emit onResize(this); });
}
