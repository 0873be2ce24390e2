#include "InputMode.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {

InputMode& InputMode::instance() {
    static InputMode* mode = nullptr;
    if (!mode) {
        // Owned by the application object, so it goes with it.
        mode = new InputMode(QCoreApplication::instance());
        QObject::connect(mode, &QObject::destroyed, [] { mode = nullptr; });
    }
    return *mode;
}

InputMode::InputMode(QObject* parent)
    : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool InputMode::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // A key reaches the window before its widget; counted at the widget, where a key
        // navigation that takes it first can still see whether the ring was shown before it.
        if (watched->isWidgetType()) {
            ++seen;
            set(true);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        ++seen;
        set(false);
        break;
    default:
        break;
    }
    return false;
}

void InputMode::set(bool keysNow) {
    if (keys == keysNow)
        return;
    keys = keysNow;
    emit changed(keys);
}

} // namespace platform
