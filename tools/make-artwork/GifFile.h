#pragma once
// Writes an indexed picture as a single-frame GIF89a with giflib. Failures throw
// std::runtime_error naming the file and giflib's reason.

#include "Quantise.h"

#include <QString>

namespace artwork {

void writeGif(const QString& path, const IndexedImage& image);

} // namespace artwork
