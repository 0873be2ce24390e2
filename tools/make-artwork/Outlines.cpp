/*
 * Turns text into filled outline paths read from a private copy of the font file. fontFile asks
 * fontconfig for the file that best matches the QFont's family, slant and weight. privateFace
 * loads that file's bytes into a QRawFont at the font's pixel size. outlinedText then lays the
 * glyph paths along the baseline one by one. Each call finds and reads the file again.
 */
#include "Outlines.h"

#include <QFile>
#include <QRawFont>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <stdexcept>

namespace artwork {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Only two slants (italic or roman) and two weights (bold from QFont::Bold up, otherwise regular)
// are passed on, so intermediate weights fall to one of the two. The substitution steps run before
// FcFontMatch, in the order fontconfig expects.
QString fontFile(const QFont& font) {
    Pattern wanted(FcPatternCreate());
    const QByteArray family = font.family().toUtf8();
    FcPatternAddString(wanted.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(wanted.get(), FC_SLANT, font.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(wanted.get(), FC_WEIGHT,
                        font.weight() >= QFont::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());

    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    FcChar8* file = nullptr;
    // A missing match or a match without a file path becomes an exception naming the family.
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw std::runtime_error("no font file found for " + family.toStdString());
    // The file string belongs to the match pattern, so it is copied into the QString here, before
    // the return destroys the pattern.
    return QFile::decodeName(reinterpret_cast<const char*>(file));
}

QRawFont privateFace(const QFont& font) {
    const QString path = fontFile(font);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the font file " + path.toStdString());
    // Loaded from data, the face gets an engine of its own that nothing else touches.
    QRawFont raw(file.readAll(), font.pixelSize(), QFont::PreferNoHinting);
    if (!raw.isValid())
        throw std::runtime_error("cannot load the font file " + path.toStdString());
    return raw;
}

} // namespace

QPainterPath outlinedText(const QString& text, const QFont& font, QPointF origin) {
    const QRawFont raw = privateFace(font);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    // Design metrics give unhinted advances, so spacing does not snap to whole pixels.
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    QPointF pen = origin;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        QPainterPath glyph = raw.pathForGlyph(glyphs[i]);
        glyph.translate(pen);
        path.addPath(glyph);
        // Letter spacing follows every glyph, the last one included, as it does for QFont text
        // measured in Compositions.cpp.
        pen += advances[i] + QPointF(font.letterSpacing(), 0);
    }
    return path;
}

} // namespace artwork
