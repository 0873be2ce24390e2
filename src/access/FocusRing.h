#pragma once
// The focus ring: where the keys are, drawn around the painted label or button a control
// stands for. Two lines, dark outside light, so it reads on the pale paper of the pictures
// and on the dark plates of the painted buttons alike. Drawn only while keys are in use
// (InputMode).
//
// A hot spot is an invisible click area over a label painted in a picture, and the label's
// ink reaches to within a pixel of the area's edge: a ring drawn inside the area would cover
// the very words it marks. Such a control has its ring drawn outside its rectangle, a pixel
// clear of it, by one ring widget of the window laid over the pictures: it takes no input and
// is cut to its frame, so it covers nothing but that frame. Where another control lies closer
// than the ring's width, the ring is narrower on that side and stops short of the other's
// area, so it never covers a neighbour's label either. A control that paints its own face
// with room to spare inside it (the side pane's buttons, which touch one another) draws its
// ring itself, just inside its rectangle.

class QPainter;
class QRect;
class QWidget;

namespace platform {

// Whether `widget` shows its ring now: it has the focus and keys are in use.
bool showsFocusRing(const QWidget& widget);
// Draws the ring just inside `widget`'s rectangle.
void paintFocusRing(QPainter& painter, const QWidget& widget);
// Makes `widget` repaint whenever keys come into use or go out of it.
void repaintOnInputModeChange(QWidget& widget);

// Has `widget`'s ring drawn around it, outside its rectangle, by the window's ring widget.
void ringOutside(QWidget& widget);

// The ring's widths on each side beyond a control's rectangle, at most kRingReach.
inline constexpr int kRingReach = 4;

} // namespace platform
