/*
 * Reduces an image to an indexed one with a palette of at most maxColours. quantise first builds a
 * histogram of the distinct colours. If they fit, they become the palette unchanged; otherwise
 * medianCut repeatedly splits the highest-error box of the histogram, refine moves the resulting
 * centres by k-means rounds, and paletteFrom rounds, sorts and deduplicates them. mapPlain or
 * mapDiffused then writes one palette index per pixel, both through NearestIndex, which caches the
 * answer for each colour. Every sort breaks ties on the packed colour, so the same image always
 * gives the same palette and pixels.
 */
#include "Quantise.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace artwork {

namespace {

// One distinct colour of the picture: its channels, how many pixels have it, and the packed value
// used as a stable tie-break.
struct Entry {
    std::array<int, 3> c;
    double count;
    QRgb rgb;
};

// A half-open range [begin, end) of the entries vector; splitting only reorders entries inside a
// box, so boxes never overlap.
struct Box {
    std::size_t begin;
    std::size_t end;
    double error; // sum of squared distances to the box's mean
};

std::array<int, 3> channels(QRgb rgb) {
    return {qRed(rgb), qGreen(rgb), qBlue(rgb)};
}

std::vector<Entry> histogram(const QImage& image) {
    std::unordered_map<QRgb, double> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The alpha byte is forced on so that pixels differing only in that byte, which RGB32
        // leaves unspecified, count as one colour.
        for (int x = 0; x < image.width(); ++x)
            counts[line[x] | 0xff000000u] += 1.0;
    }
    std::vector<Entry> entries;
    entries.reserve(counts.size());
    for (const auto& [rgb, n] : counts)
        entries.push_back({channels(rgb), n, rgb});
    // The map's order is an accident of hashing; the palette must not depend on it.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.rgb < b.rgb; });
    return entries;
}

// Weighted count, sum and sum of squares per channel, enough to get a set's squared error without
// revisiting its entries.
struct Moments {
    double n = 0;
    std::array<double, 3> sum{};
    std::array<double, 3> sumSq{};

    void add(const Entry& e) {
        n += e.count;
        for (int k = 0; k < 3; ++k) {
            sum[k] += e.count * e.c[k];
            sumSq[k] += e.count * e.c[k] * e.c[k];
        }
    }
    // Sums sumSq - sum²/n over the channels, which equals the total squared distance to the mean;
    // e.g. one pixel at level 0 and one at 10 give 100 - 100/2 = 50, that is 25 each. Rounding can
    // push it a little below zero, hence the clamp.
    double error() const {
        if (n <= 0)
            return 0;
        double e = 0;
        for (int k = 0; k < 3; ++k)
            e += sumSq[k] - sum[k] * sum[k] / n;
        return std::max(0.0, e);
    }
    // Moments of the entries in this set but not in other; splitBox uses it to get the right half
    // of a cut from the total and the running left half in constant time.
    Moments minus(const Moments& other) const {
        Moments m;
        m.n = n - other.n;
        for (int k = 0; k < 3; ++k) {
            m.sum[k] = sum[k] - other.sum[k];
            m.sumSq[k] = sumSq[k] - other.sumSq[k];
        }
        return m;
    }
};

Moments momentsOf(const std::vector<Entry>& entries, std::size_t begin, std::size_t end) {
    Moments m;
    for (std::size_t i = begin; i < end; ++i)
        m.add(entries[i]);
    return m;
}

// Ties on the axis are ordered by packed colour, so the order, and with it the chosen cut, never
// depends on how std::sort treats equal keys.
void sortByAxis(std::vector<Entry>& entries, const Box& box, int axis) {
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(box.begin),
              entries.begin() + static_cast<std::ptrdiff_t>(box.end),
              [axis](const Entry& a, const Entry& b) {
                  return a.c[axis] != b.c[axis] ? a.c[axis] < b.c[axis] : a.rgb < b.rgb;
              });
}

// Splits the box where the two halves' total error is least, trying each axis. Returns
// the split position, or box.begin when the box cannot be split.
std::size_t splitBox(std::vector<Entry>& entries, const Box& box) {
    // Each axis is scanned once from left to right, the right half's error coming from the total
    // minus the running left half.
    const Moments total = momentsOf(entries, box.begin, box.end);
    double bestError = std::numeric_limits<double>::max();
    int bestAxis = -1;
    std::size_t bestAt = box.begin;
    for (int axis = 0; axis < 3; ++axis) {
        sortByAxis(entries, box, axis);
        Moments left;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            left.add(entries[i]);
            // Only cut between different values on this axis, so the halves are separable.
            if (entries[i].c[axis] == entries[i + 1].c[axis])
                continue;
            const double e = left.error() + total.minus(left).error();
            if (e < bestError) {
                bestError = e;
                bestAxis = axis;
                // The cut lies before entry i + 1, so both halves are non-empty.
                bestAt = i + 1;
            }
        }
    }
    // The range was last sorted by the third axis; sorting again by the winning axis restores the
    // order that bestAt refers to, without which the two halves would be mixed.
    if (bestAxis >= 0)
        sortByAxis(entries, box, bestAxis);
    return bestAt;
}

std::vector<std::array<double, 3>> medianCut(std::vector<Entry>& entries, int maxColours) {
    std::vector<Box> boxes{{0, entries.size(), momentsOf(entries, 0, entries.size()).error()}};
    while (static_cast<int>(boxes.size()) < maxColours) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box& a, const Box& b) { return a.error < b.error; });
        // Stops early when even the worst box has no error or holds a single colour, so the
        // palette may end up with fewer than maxColours entries.
        if (worst->error <= 0 || worst->end - worst->begin < 2)
            break;
        const Box box = *worst;
        const std::size_t at = splitBox(entries, box);
        // No axis offered a cut. Zeroing the error keeps max_element from choosing this box again,
        // and the loop ends once every box is at zero.
        if (at == box.begin) {
            worst->error = 0;
            continue;
        }
        *worst = {box.begin, at, momentsOf(entries, box.begin, at).error()};
        boxes.push_back({at, box.end, momentsOf(entries, at, box.end).error()});
    }
    std::vector<std::array<double, 3>> centres;
    for (const Box& box : boxes) {
        const Moments m = momentsOf(entries, box.begin, box.end);
        // Every box holds at least one entry with a positive count, so n is never zero here.
        centres.push_back({m.sum[0] / m.n, m.sum[1] / m.n, m.sum[2] / m.n});
    }
    return centres;
}

double distance2(const std::array<double, 3>& a, const std::array<int, 3>& b) {
    double d = 0;
    for (int k = 0; k < 3; ++k)
        d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

std::size_t nearestCentre(const std::vector<std::array<double, 3>>& centres,
                          const std::array<int, 3>& c) {
    std::size_t best = 0;
    double bestD = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double d = distance2(centres[i], c);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Four rounds of Lloyd's k-means over the weighted histogram; a centre whose cluster receives no
// entries keeps its previous position.
void refine(std::vector<std::array<double, 3>>& centres, const std::vector<Entry>& entries) {
    for (int round = 0; round < 4; ++round) {
        std::vector<Moments> clusters(centres.size());
        for (const Entry& e : entries)
            clusters[nearestCentre(centres, e.c)].add(e);
        for (std::size_t i = 0; i < centres.size(); ++i)
            if (clusters[i].n > 0)
                for (int k = 0; k < 3; ++k)
                    centres[i][k] = clusters[i].sum[k] / clusters[i].n;
    }
}

std::vector<QRgb> paletteFrom(const std::vector<std::array<double, 3>>& centres) {
    std::vector<QRgb> palette;
    for (const auto& c : centres) {
        const auto level = [](double v) {
            return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
        };
        palette.push_back(qRgb(level(c[0]), level(c[1]), level(c[2])));
    }
    // Sorting by grey level gives the darkest-first order. Equal colours end up adjacent, so
    // unique drops the duplicates that arise when different centres round to the same levels, and
    // the palette can shrink.
    std::sort(palette.begin(), palette.end(), [](QRgb a, QRgb b) {
        const int la = qGray(a), lb = qGray(b);
        return la != lb ? la < lb : a < b;
    });
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    return palette;
}

// Finds the nearest palette entry for a colour and remembers each answer, since paper grain
// repeats the same few colours across many pixels.
class NearestIndex {
public:
    explicit NearestIndex(const std::vector<QRgb>& palette) {
        for (QRgb rgb : palette)
            centres.push_back({double(qRed(rgb)), double(qGreen(rgb)), double(qBlue(rgb))});
    }

    std::uint8_t operator()(const std::array<int, 3>& c) {
        const QRgb key = qRgb(c[0], c[1], c[2]);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
        // The cast to a byte relies on the palette holding at most 256 entries, which quantise
        // asserts.
        const auto index = static_cast<std::uint8_t>(nearestCentre(centres, c));
        cache.emplace(key, index);
        return index;
    }

private:
    std::vector<std::array<double, 3>> centres;
    std::unordered_map<QRgb, std::uint8_t> cache;
};

void mapPlain(const QImage& image, IndexedImage& out) {
    NearestIndex nearest(out.palette);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out.pixels[static_cast<std::size_t>(y) * image.width() + x] =
                nearest(channels(line[x]));
    }
}

void mapDiffused(const QImage& image, IndexedImage& out) {
    // A little less than the full error is carried on: full diffusion would sprinkle the
    // flat paper with isolated specks.
    constexpr double kStrength = 0.8;
    const int w = image.width();
    NearestIndex nearest(out.palette);
    // Error rows with one padding cell at each end, so the neighbours at x - 1 and x + 1 map to
    // indices 0 to w + 1.
    std::vector<std::array<double, 3>> current(static_cast<std::size_t>(w) + 2);
    std::vector<std::array<double, 3>> below(static_cast<std::size_t>(w) + 2);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Serpentine order: even rows run left to right and odd rows right to left, so diffused
        // error does not drift one way.
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = forward ? i : w - 1 - i;
            // dx counts along the direction of travel, so dx = 1 is always the pixel ahead; on a
            // backward row that is x - 1.
            const auto at = [&](std::vector<std::array<double, 3>> & row, int dx) -> auto& {
                return row[static_cast<std::size_t>(x + 1 + dx * step)];
            };
            const std::array<int, 3> source = channels(line[x]);
            std::array<int, 3> wanted;
            for (int k = 0; k < 3; ++k)
                wanted[k] = std::clamp(static_cast<int>(std::lround(source[k] + at(current, 0)[k])),
                                       0, 255);
            const std::uint8_t index = nearest(wanted);
            out.pixels[static_cast<std::size_t>(y) * w + x] = index;
            const std::array<int, 3> got = channels(out.palette[index]);
            for (int k = 0; k < 3; ++k) {
                // The error is taken against the unclamped sum, so clamping wanted loses none of
                // it. E.g. an error of 10 levels becomes 8, which sends 3.5 ahead, 1.5
                // below-behind, 2.5 below and 0.5 below-ahead.
                const double error = (source[k] + at(current, 0)[k] - got[k]) * kStrength;
                at(current, 1)[k] += error * 7.0 / 16.0;
                at(below, -1)[k] += error * 3.0 / 16.0;
                at(below, 0)[k] += error * 5.0 / 16.0;
                at(below, 1)[k] += error * 1.0 / 16.0;
            }
        }
        // The row below becomes the current one, and the old current row is cleared for reuse as
        // the next row below.
        std::swap(current, below);
        std::fill(below.begin(), below.end(), std::array<double, 3>{});
    }
}

} // namespace

QImage IndexedImage::toImage() const {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = palette[pixels[static_cast<std::size_t>(y) * size.width() + x]];
    }
    return image;
}

IndexedImage quantise(const QImage& source, Dither dither, int maxColours) {
    Q_ASSERT(maxColours >= 2 && maxColours <= 256);
    // Converting to RGB32 makes every scanline an array of QRgb, which histogram and the mapping
    // functions read directly.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    IndexedImage out;
    out.size = image.size();
    out.pixels.resize(static_cast<std::size_t>(image.width()) * image.height());

    std::vector<Entry> entries = histogram(image);
    // Also taken for an empty image, which gets an empty palette and no pixels.
    if (static_cast<int>(entries.size()) <= maxColours) {
        // Few enough colours to keep every one exactly.
        std::vector<std::array<double, 3>> exact;
        for (const Entry& e : entries)
            exact.push_back({double(e.c[0]), double(e.c[1]), double(e.c[2])});
        out.palette = paletteFrom(exact);
        // Every pixel's colour is in the palette, so the nearest match is exact and dithering
        // would have no error to spread.
        mapPlain(image, out);
        return out;
    }

    auto centres = medianCut(entries, maxColours);
    refine(centres, entries);
    out.palette = paletteFrom(centres);
    if (dither == Dither::ErrorDiffusion)
        mapDiffused(image, out);
    else
        mapPlain(image, out);
    return out;
}

} // namespace artwork
