#pragma once
// Keys for a window that was made for the mouse: Tab and Shift+Tab follow the window's tab
// order (Qt's own), the arrow keys move to the nearest control in their direction by place
// on the screen, Enter and Space press the focused control (its accessible Press action, the
// very step a click takes), and Escape runs the window's step back. Enter and Space act only
// on a control whose focus ring was already shown: the first key a visitor presses shows
// where the keys are, and does nothing behind their back. While a screen reader runs it has
// told the visitor where the focus is already, so there the first Enter or Space presses.
// A press check may hold a press back (a control that ends the program asks first), and a
// key held down presses once, not again with each repeat. No key closes the window.
//
// Controls are the window's visible, enabled widgets that take the focus by Tab.
//
// GUI thread only.

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class KeyNavigation : public QObject {
    Q_OBJECT
public:
    KeyNavigation(QWidget* window, std::function<void()> stepBack);

    enum class Direction { Left, Right, Up, Down };
    // The control an arrow in `direction` moves to from `from` (null: none that way).
    QWidget* neighbour(const QWidget* from, Direction direction) const;
    // Presses `control` as a click would.
    static void press(QWidget* control);

    // Whether Enter and Space press on the first key, before any ring was shown.
    void setPressOnFirstKey(bool on) { pressOnFirstKey = on; }
    // Asked before a key presses a control: false holds the press back.
    void setPressCheck(std::function<bool(QWidget* control)> check) {
        pressCheck = std::move(check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handle(QWidget* focus, const QKeyEvent& key, bool ringShown);
    QList<QWidget*> controls() const;

    QPointer<QWidget> window;
    std::function<void()> stepBack;
    std::function<bool(QWidget*)> pressCheck;
    bool pressOnFirstKey = false;
};

} // namespace platform
