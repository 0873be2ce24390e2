#include "KeyNavigation.h"

#include "InputMode.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>

#include <limits>

namespace platform {

KeyNavigation::KeyNavigation(QWidget* window, std::function<void()> stepBack)
    : QObject(window)
    , window(window)
    , stepBack(std::move(stepBack)) {
    // The input mode watches from the application too. Filters installed later run first,
    // so this one sees a key before the mode does, and with it whether the ring was shown.
    InputMode::instance();
    QApplication::instance()->installEventFilter(this);
}

bool KeyNavigation::eventFilter(QObject* watched, QEvent* event) {
    const bool pressed = event->type() == QEvent::KeyPress;
    if ((!pressed && event->type() != QEvent::KeyRelease) || !watched->isWidgetType() || !window)
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != window || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A push button clicks itself when Space is let go, and the press has already pressed it
    // (its click comes a moment later): the release is kept from it, or Back would step back
    // twice.
    if (!pressed)
        return key->key() == Qt::Key_Space;
    QWidget* focus = window->focusWidget();
    if (focus && !controls().contains(focus))
        focus = nullptr;
    InputMode& mode = InputMode::instance();
    const bool ringShown = focus && (mode.keysInUse() || pressOnFirstKey);
    // A key taken here goes no further, not even to the mode's own watch.
    mode.keyUsed();
    return handle(focus, *key, ringShown);
}

bool KeyNavigation::handle(QWidget* focus, const QKeyEvent& key, bool ringShown) {
    const auto move = [&](Direction d) {
        QWidget* to = nullptr;
        if (!focus) {
            const QList<QWidget*> all = controls();
            to = all.isEmpty() ? nullptr : all.front();
        } else {
            to = neighbour(focus, d);
        }
        if (to)
            to->setFocus(Qt::TabFocusReason);
        return true;
    };
    switch (key.key()) {
    case Qt::Key_Left:
        return move(Direction::Left);
    case Qt::Key_Right:
        return move(Direction::Right);
    case Qt::Key_Up:
        return move(Direction::Up);
    case Qt::Key_Down:
        return move(Direction::Down);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (ringShown && !key.isAutoRepeat() && (!pressCheck || pressCheck(focus)))
            press(focus);
        return true;
    case Qt::Key_Escape:
        if (stepBack)
            stepBack();
        return true;
    default:
        return false;
    }
}

QList<QWidget*> KeyNavigation::controls() const {
    // In tab order, from the window round its focus chain.
    QList<QWidget*> found;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled())
            found.push_back(w);
    }
    return found;
}

QWidget* KeyNavigation::neighbour(const QWidget* from, Direction direction) const {
    const QPoint origin = from->mapTo(window, from->rect().center());
    QWidget* best = nullptr;
    long long bestScore = std::numeric_limits<long long>::max();
    for (QWidget* candidate : controls()) {
        if (candidate == from)
            continue;
        const QPoint c = candidate->mapTo(window.data(), candidate->rect().center());
        const int dx = c.x() - origin.x();
        const int dy = c.y() - origin.y();
        int along = 0;
        int across = 0;
        switch (direction) {
        case Direction::Left:
            along = -dx, across = dy;
            break;
        case Direction::Right:
            along = dx, across = dy;
            break;
        case Direction::Up:
            along = -dy, across = dx;
            break;
        case Direction::Down:
            along = dy, across = dx;
            break;
        }
        // Only what lies that way, within a cone: a label just below is not "to the right".
        if (along <= 0 || std::abs(across) > 2 * along)
            continue;
        // Straight ahead beats a nearer control off to the side.
        const long long score = along + 2LL * std::abs(across);
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

void KeyNavigation::press(QWidget* control) {
    if (!control || !control->isEnabled())
        return;
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control)) {
        if (QAccessibleActionInterface* actions = face->actionInterface();
            actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
            actions->doAction(QAccessibleActionInterface::pressAction());
            return;
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
}

} // namespace platform
