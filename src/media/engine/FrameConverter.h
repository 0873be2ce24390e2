#pragma once
// FrameConverter: a decoded picture converted (swscale) to a QImage in Qt's RGB32 at the
// size it will be drawn, so the GUI thread only copies pixels to the screen. Palettised
// pictures (8-bit AVI) carry their palette in the frame and convert like any other.
//
// Threads: the decode thread alone (and the GUI thread during an open, before that thread
// exists).

#include "FfmpegHandles.h"

#include <QImage>
#include <QSize>

namespace media::engine {

class FrameConverter {
public:
    // Converts `frame` into `target`, which must already have the drawn size and the
    // RGB32 format (a recycled image is fine: every pixel is written). Returns false when
    // the conversion is impossible (a damaged picture's format).
    bool convert(const AVFrame* frame, QImage& target);

private:
    ScaleContextPtr scaler;
};

} // namespace media::engine
