#pragma once
// FrameConverter: a decoded picture converted (swscale) to a QImage in Qt's RGB32 at the
// size it will be drawn, so the GUI thread only copies pixels to the screen. Palettised
// pictures (8-bit AVI) carry their palette in the frame and convert like any other.
//
// Planar YUV 4:2:0 and 4:2:2, what most clips decode to, go through swscale's fast
// YUV-to-RGB converter, which works on an even number of rows of a picture that is not
// scaled: a picture drawn smaller is first shrunk in YUV to the size it is drawn at, and
// an odd last row is converted on its own. Shrinking and converting in one go takes
// swscale's general path, which costs three times as much: for the side pane's picture,
// shrunk 50 times a second, it would be the costliest thing the player does.
//
// Threads: the decode thread alone (and the GUI thread during an open, before that thread
// exists).

#include "FfmpegHandles.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace media::engine {

class FrameConverter {
public:
    // Converts `frame` into `target`, which must already have the drawn size and the
    // RGB32 format (a recycled image is fine: every pixel is written). Returns false when
    // the conversion is impossible (a damaged picture's format).
    bool convert(const AVFrame* frame, QImage& target);

private:
    // Planes of a picture in one of the formats the fast converter takes.
    struct Planes {
        const uint8_t* data[4] = {};
        int linesize[4] = {};
        AVPixelFormat format = AV_PIX_FMT_NONE;
        QSize size;
    };
    // `picture` shrunk to `size`, in `shrunk`'s memory.
    bool shrink(const Planes& picture, QSize size, Planes& result);
    // Converts planes of the target's size to RGB32.
    bool toRgb(const Planes& picture, bool fullRange, QImage& target);

    ScaleContextPtr scaler;   // any other picture, in one go
    ScaleContextPtr shrinker; // YUV to smaller YUV
    ScaleContextPtr rows;     // YUV to RGB32, the even rows
    ScaleContextPtr lastRow;  // YUV to RGB32, an odd last row (as a pair of that row)
    std::unique_ptr<uint8_t[]> shrunk;
    std::size_t shrunkBytes = 0;
    // The even rows converted up to whole blocks, when the image's rows have no room for
    // that; an odd last row twice over, and its conversion.
    std::unique_ptr<uint8_t[]> scratch;
    std::size_t scratchBytes = 0;
};

} // namespace media::engine
