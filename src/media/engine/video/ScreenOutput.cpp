#include "ScreenOutput.h"

#include "WaylandOutput.h"
#include "X11Output.h"

#include <QGuiApplication>
#include <QWidget>

namespace media::engine {

bool ScreenOutput::obscured(const QWidget* surface, const QWidget* host, const QRect& area) {
    for (const QWidget* w = surface; w != host; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const QPoint offset = parent->mapTo(host, QPoint(0, 0));
        if (!QRect(offset, parent->size()).contains(area))
            return true;
        const QObjectList& siblings = parent->children();
        for (auto it = siblings.begin() + siblings.indexOf(w) + 1; it != siblings.end(); ++it) {
            const auto* sibling = qobject_cast<const QWidget*>(*it);
            if (sibling && !sibling->isWindow() && sibling->isVisible() &&
                sibling->geometry().translated(offset).intersects(area))
                return true;
        }
    }
    return false;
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
