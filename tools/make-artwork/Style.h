#pragma once
// The artwork's palette and faces. A calm set: paper, ink, three warm greys and one accent,
// so that each picture quantises to 256 colours with room to spare for antialiasing.

#include <QColor>
#include <QFont>
#include <QString>

namespace artwork::style {

inline constexpr QRgb kBackdropPaper = qRgb(236, 230, 219);
inline constexpr QRgb kCardPaper = qRgb(247, 244, 237);
inline constexpr QRgb kInk = qRgb(42, 39, 36);
inline constexpr QRgb kGreyDark = qRgb(104, 97, 88);
inline constexpr QRgb kGreyMid = qRgb(158, 149, 136);
inline constexpr QRgb kGreyLight = qRgb(214, 206, 193);
inline constexpr QRgb kAccent = qRgb(150, 74, 52); // a muted madder red

inline const QString kLatinSerif = QStringLiteral("Liberation Serif");
inline const QString kLatinSans = QStringLiteral("Liberation Sans");
// For the English category labels, whose click areas are narrow.
inline const QString kLatinNarrow = QStringLiteral("Liberation Sans Narrow");
inline const QString kHangulSerif = QStringLiteral("NanumMyeongjo");
inline const QString kHangulSans = QStringLiteral("NanumBarunGothic");

// Every face the pictures use; without them Hangul would fall back to empty boxes.
inline const QString kRequiredFamilies[] = {kLatinSerif, kLatinSans, kLatinNarrow, kHangulSerif,
                                            kHangulSans};

// Grey antialiasing only: the pictures are shown on any screen, so no subpixel colour.
inline QFont font(const QString& family, double pixelSize, int weight = QFont::Normal) {
    QFont f(family);
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

} // namespace artwork::style
