/*
 * Keeps one armed flag for a single control and changes it only through setArmed, which also
 * switches the timer and emits armedChanged. The constructor wires three ways to disarm: the
 * timer's tick, the focus moving off the control, and an application-wide event filter. allowPress
 * is the only path that arms.
 */
#include "KeyConfirmation.h"

#include "Timer.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui {

KeyConfirmation::KeyConfirmation(QWidget* control, TTimer* timer)
    : QObject(control)
    , control(control)
    , timer(timer) {
    timer->setEnabled(false);
    connect(timer, &TTimer::onTimer, this, [this] { setArmed(false); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != this->control)
            setArmed(false);
    });
    QApplication::instance()->installEventFilter(this);
}

bool KeyConfirmation::allowPress(QWidget* pressed) {
    if (pressed != control) {
        setArmed(false);
        return true;
    }
    // While armed, the second key press goes through and disarms, so a third press would ask
    // again.
    if (waiting) {
        setArmed(false);
        return true;
    }
    setArmed(true);
    return false;
}

bool KeyConfirmation::eventFilter(QObject* watched, QEvent* event) {
    if (!waiting)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key reaches the window before its widget: judged at the widget.
        if (!watched->isWidgetType())
            break;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool pressKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        if (!pressKey || QApplication::focusWidget() != control)
            setArmed(false);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setArmed(false);
        break;
    default:
        break;
    }
    return false;
}

void KeyConfirmation::setArmed(bool armed) {
    // A call with the value already held returns early, so armedChanged is emitted once per real
    // change.
    if (waiting == armed)
        return;
    waiting = armed;
    timer->setEnabled(armed);
    emit armedChanged(armed);
}

} // namespace ui
