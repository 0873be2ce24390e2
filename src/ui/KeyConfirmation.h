#pragma once
// A press by keys that cannot be taken back asks first. The first Enter or Space on the
// control (Close) only arms it, and the window tells the visitor what a second press does;
// a second Enter or Space on it while armed presses it. Any other key, a press of a mouse, a
// pen or a finger anywhere, the focus leaving the control, or the timer running out disarms
// it. A click, a tap or an assistive technology's Press action is deliberate in itself and
// is never held back: only the key navigation asks allowPress().
//
// It watches every input event of the application and must be made after the key navigation:
// filters installed later run first, so it sees each key before the navigation takes it.
//
// GUI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

class TTimer;

namespace ui {

class KeyConfirmation : public QObject {
    Q_OBJECT
public:
    // `timer` (its interval is the time a visitor has) ticks once to disarm; it is stopped
    // while nothing is armed.
    KeyConfirmation(QWidget* control, TTimer* timer);

    // For the key navigation: whether a key's press of `pressed` goes ahead now.
    bool allowPress(QWidget* pressed);
    bool armed() const { return waiting; }

signals:
    // Armed: the visitor is to be asked. Disarmed: the question is over, unanswered or not.
    void armedChanged(bool armed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setArmed(bool armed);

    QPointer<QWidget> control;
    TTimer* timer = nullptr;
    bool waiting = false;
};

} // namespace ui
