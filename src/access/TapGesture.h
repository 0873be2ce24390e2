#pragma once
// Touch as a click. Kiosk screens are touch screens: a finger that comes down on an element
// and lifts again inside it without straying farther than the platform's drag distance is a
// tap, and an element that takes clicks takes a tap as one. A finger that strays farther (a
// swipe across the screen, a hand resting on it) or a second finger is no tap, and does
// nothing. Elements handle the touch themselves, so Qt makes no mouse click out of it.

#include <QPointF>

#include <optional>

class QEvent;
class QTouchEvent;
class QWidget;

namespace platform {

class TapGesture {
public:
    enum class Step {
        None,      // nothing that changes what the element shows
        Down,      // a finger came down on the element
        Abandoned, // the finger strayed, a second one came, or the touch was cancelled
        Tapped,    // the finger lifted inside the element: a click
    };

    // Feeds one touch event the widget received; tells what it means for the widget.
    Step feed(const QWidget& widget, const QTouchEvent& event);

    static bool isTouch(const QEvent& event);

private:
    std::optional<QPointF> start; // where the finger came down, while it is a tap so far
};

} // namespace platform
