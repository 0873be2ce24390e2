#pragma once
// Line drawings of garments that draw themselves in, stroke by stroke, and then sway on
// their hangers. Drawn in the frame's logical 640x480 space, inside the stage on the left;
// time is in seconds from the clip's start, so the motion looks the same at any rate.

#include "ClipLook.h"

class QPainter;

namespace makeclips {

void drawSketch(QPainter& painter, Sketch sketch, const QColor& accent, double seconds);

} // namespace makeclips
