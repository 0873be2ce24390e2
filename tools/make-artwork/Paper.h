#pragma once
// Paper: a flat colour given a faint cloudiness, a fine grain and scattered fibres. The
// variations stay within a few levels of the base so that the 256-colour palette covers
// them densely and no banding appears; the seed makes every run draw the same sheet.

#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstdint>

namespace artwork {

struct PaperStyle {
    QRgb base;
    double cloudLevels; // amplitude of the large, soft clouding, in colour levels
    double grainLevels; // amplitude of the per-pixel grain, in colour levels
    double fibresPerMegapixel;
    double fibreOpacity; // of the strongest fibre
};

QImage paper(QSize size, const PaperStyle& style, std::uint64_t seed);

} // namespace artwork
