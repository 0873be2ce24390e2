#pragma once
// The start picture and the selection sheets, everything but their hot labels.

#include "Labels.h"

#include <QImage>
#include <QSize>

namespace artwork {

QImage startPicture(QSize size);
QImage selectionSheet(QSize size, Language language, int totalDesigns);

} // namespace artwork
