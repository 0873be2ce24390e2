/*
 * Finds the rows where two same-sized RGB32 pictures differ, narrows each to its first and last
 * differing pixel, and merges rows lying close together into bands that it returns as a region.
 */
#include "PictureChange.h"

#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace media::engine {

namespace {

// The first and last pixel in which row `a` differs from row `b`, `width` pixels long.
std::pair<int, int> differing(const std::uint32_t* a, const std::uint32_t* b, int width) {
    // Called only for rows that memcmp found unequal, so both scans stop inside the row.
    int first = 0;
    while (a[first] == b[first])
        ++first;
    int last = width - 1;
    while (a[last] == b[last])
        --last;
    return {first, last};
}

} // namespace

QRegion changedPart(const uchar* before, const uchar* after, QSize size, qsizetype bytesPerLine) {
    const int width = size.width();
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<QRect> bands;
    QRect band; // the band being gathered
    // Starts far enough back that the first differing row always opens a new band.
    int lastRow = -kJoinRows - 1;
    for (int y = 0; y < size.height(); ++y) {
        const uchar* a = before + y * bytesPerLine;
        const uchar* b = after + y * bytesPerLine;
        if (std::memcmp(a, b, rowBytes) == 0)
            continue;
        const auto [first, last] = differing(reinterpret_cast<const std::uint32_t*>(a),
                                             reinterpret_cast<const std::uint32_t*>(b), width);
        const QRect row(first, y, last - first + 1, 1);
        // With kJoinRows 8, changes at rows 10 and 18 share a band, but changes at 10 and 19 do
        // not.
        if (y - lastRow > kJoinRows) {
            if (!band.isNull())
                bands.push_back(band);
            band = row;
        } else {
            band |= row;
        }
        lastRow = y;
    }
    if (!band.isNull())
        bands.push_back(band);
    // Beyond kMaxBands, one bounding rectangle replaces them all.
    if (static_cast<int>(bands.size()) > kMaxBands) {
        QRect all;
        for (const QRect& r : bands)
            all |= r;
        return all;
    }
    QRegion changed;
    for (const QRect& r : bands)
        changed += r;
    return changed;
}

} // namespace media::engine
