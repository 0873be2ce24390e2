#pragma once
// Reduction of a picture to at most 256 colours for GIF. The palette is cut from the
// picture's own colours, splitting at each step the box that carries the most error where
// the split removes the most, then refined by a few rounds of k-means. Pixels are mapped
// with serpentine Floyd-Steinberg error diffusion, so paper grain and soft edges keep
// their look instead of breaking into bands. Everything is deterministic.

#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <vector>

namespace artwork {

struct IndexedImage {
    QSize size;
    std::vector<QRgb> palette;        // at most 256 entries, darkest first
    std::vector<std::uint8_t> pixels; // row after row, an index into palette each

    QImage toImage() const;
};

enum class Dither { None, ErrorDiffusion };

IndexedImage quantise(const QImage& image, Dither dither = Dither::ErrorDiffusion,
                      int maxColours = 256);

} // namespace artwork
