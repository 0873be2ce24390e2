#include "FocusRing.h"

#include "InputMode.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

namespace platform {

namespace {
constexpr int kOuterWidth = 3;
constexpr int kInnerWidth = 2;
const QColor kOuter(16, 16, 16);
const QColor kInner(255, 208, 0);
} // namespace

bool showsFocusRing(const QWidget& widget) {
    return widget.hasFocus() && InputMode::instance().keysInUse();
}

void paintFocusRing(QPainter& painter, const QWidget& widget) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const QRect r = widget.rect();
    painter.setPen(QPen(kOuter, kOuterWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const int o = kOuterWidth / 2;
    painter.drawRect(r.adjusted(o, o, -o - 1, -o - 1));
    painter.setPen(QPen(kInner, kInnerWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const int i = kOuterWidth + kInnerWidth / 2;
    painter.drawRect(r.adjusted(i, i, -i, -i));
    painter.restore();
}

void repaintOnInputModeChange(QWidget& widget) {
    QObject::connect(&InputMode::instance(), &InputMode::changed, &widget, [&widget] {
        if (widget.hasFocus())
            widget.update();
    });
}

} // namespace platform
