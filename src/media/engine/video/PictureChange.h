#pragma once
// changedPart(): where a picture differs from the one before it, as a few rectangles of its
// pixels, for a display server to redraw no more than that. Pictures of a clip of drawings
// keep most of their pixels from one to the next (a sketch drawn stroke by stroke, a counter
// in a corner): a compositor that redraws every surface under the damage (sway 1.7 draws
// the window under our picture too) then redraws the little that changed.
//
// Rows that differ are gathered in bands (rows a few apart go together), each band as wide
// as its changes; past kMaxBands bands the one rectangle round them all.
//
// Threads: any; it only reads the two pictures, which must not change meanwhile.

#include <QRegion>
#include <QSize>

#include <cstddef>

namespace media::engine {

// Rows that differ at most this many rows apart go in one band: each band's rectangle
// costs the compositor a pass of its own.
inline constexpr int kJoinRows = 8;
inline constexpr int kMaxBands = 8;

// The part of `after` that differs from `before`, both RGB32 pictures of `size` with rows
// of `bytesPerLine`; empty when they are the same.
QRegion changedPart(const uchar* before, const uchar* after, QSize size, qsizetype bytesPerLine);

} // namespace media::engine
