#include "ScreenOutput.h"

#include "WaylandOutput.h"
#include "X11Output.h"

#include <QGuiApplication>
#include <QWidget>

namespace media::engine {

namespace {

// The part of `widget` (in its own coordinates) whose every pixel it or its children paint:
// a widget that says it paints all of itself (an opaque paint, or a background filled with
// an opaque brush) covers its rectangle; any other covers what its visible children do.
QRegion paintedWhole(const QWidget* widget) {
    if (widget->testAttribute(Qt::WA_OpaquePaintEvent) ||
        (widget->autoFillBackground() &&
         widget->palette().brush(widget->backgroundRole()).isOpaque()))
        return widget->rect();
    QRegion painted;
    for (const QObject* object : widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child && !child->isWindow() && child->isVisible())
            painted += paintedWhole(child).translated(child->pos()) & widget->rect();
    }
    return painted;
}

} // namespace

std::optional<QRegion> ScreenOutput::covered(const QWidget* surface, const QWidget* host,
                                             const QRect& area) {
    QRegion covers;
    for (const QWidget* w = surface; w != host; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const QPoint offset = parent->mapTo(host, QPoint(0, 0));
        if (!QRect(offset, parent->size()).contains(area))
            return std::nullopt;
        const QObjectList& siblings = parent->children();
        for (auto it = siblings.begin() + siblings.indexOf(w) + 1; it != siblings.end(); ++it) {
            const auto* sibling = qobject_cast<const QWidget*>(*it);
            if (!sibling || sibling->isWindow() || !sibling->isVisible())
                continue;
            const QRect place = sibling->geometry().translated(offset);
            const QRect over = place & area;
            if (over.isEmpty())
                continue;
            // Whatever lets the picture show through is Qt's to draw over it.
            if (!(QRegion(over) - paintedWhole(sibling).translated(place.topLeft())).isEmpty())
                return std::nullopt;
            covers += over;
        }
    }
    return covers;
}

std::unique_ptr<ScreenOutput> ScreenOutput::create(QWidget* surface) {
    if (qEnvironmentVariableIsSet("VESTORA_VIDEO_THROUGH_QT"))
        return nullptr;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return X11Output::create(surface);
    if (platform.startsWith(QLatin1String("wayland")))
        return WaylandOutput::create(surface);
    return nullptr;
}

} // namespace media::engine
