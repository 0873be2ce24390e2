#pragma once
// The focus ring: where the keys are, drawn around the painted label or button a control
// stands for. Two lines, dark outside light, so it reads on the pale paper of the pictures
// and on the grey of the buttons alike. Drawn only while keys are in use (InputMode).

class QPainter;
class QWidget;

namespace platform {

// Whether `widget` shows its ring now: it has the focus and keys are in use.
bool showsFocusRing(const QWidget& widget);
// Draws the ring just inside `widget`'s rectangle.
void paintFocusRing(QPainter& painter, const QWidget& widget);
// Makes `widget` repaint whenever keys come into use or go out of it.
void repaintOnInputModeChange(QWidget& widget);

} // namespace platform
