#pragma once
// Large type (headings) as filled outlines, set glyph by glyph with the face's own advances.
//
// Why not QPainter::drawText or QPainterPath::addText: Qt shares one FreeType face among
// every size and style of a font it has opened, and an outline taken from it comes out a
// fraction of a pixel different depending on which sizes were drawn before. The pictures
// must be the same whatever was drawn earlier in the process, so large type is read from
// its own private copy of the font file, found through fontconfig.

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace artwork {

// Throws std::runtime_error when the face's file cannot be found or read.
QPainterPath outlinedText(const QString& text, const QFont& font, QPointF origin);

} // namespace artwork
