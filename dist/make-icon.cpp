// make-icon: composes the application icon from the start picture's own title art, so the
// icon always carries the picture's lettering and never drifts from it as a second drawing
// would. The title sits in the picture's upper-left area: the word "VESTORA" and below it
// the numeral "05" with "VOL. 1" beside it. Each piece is found as the tight box of ink
// inside a generous search area, so small moves in the artwork need no change here; a piece
// that is not found at all stops the build instead of giving a blank icon.
//
// The pieces are set on a square of the picture's paper, the word across the top and the
// numeral's row below it at the spacing the picture gives them, framed by the picture's
// own border line.

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRect>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Where each piece is looked for, in the start picture's 650x504 coordinates. Generous on
// purpose: each holds one piece of the title and only paper around it.
const QRect kWordArea(25, 90, 370, 95);      // VESTORA
const QRect kNumeralArea(25, 185, 140, 125); // 05
const QRect kVolumeArea(165, 200, 180, 30);  // VOL. 1, above its rule

// A pixel this far from the paper in any channel is ink; the paper's own grain stays
// within a few levels.
constexpr int kInkThreshold = 48;

// Proportions of the icon, as fractions of its side.
constexpr double kMarginFraction = 28.0 / 256;    // paper between the frame and the lettering
constexpr double kFrameInsetFraction = 8.0 / 256; // the inner border line, as in the picture

struct Options {
    QString input;
    QString output;
    int size = 256;
};

const char* const kUsage = "usage: make-icon START_PICTURE OUTPUT.png [--size N]\n"
                           "Composes the square application icon (256 pixels unless told\n"
                           "otherwise) from the start picture's title art.\n";

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            char* end = nullptr;
            options.size = int(std::strtol(argv[++i], &end, 10));
            if (*end != '\0' || options.size < 32 || options.size > 1024) {
                std::fprintf(stderr, "make-icon: --size takes 32 to 1024, not \"%s\"\n", argv[i]);
                return std::nullopt;
            }
        } else if (!arg.empty() && arg[0] != '-' && positional < 2) {
            (positional++ == 0 ? options.input : options.output) = QString::fromLocal8Bit(argv[i]);
        } else {
            std::fprintf(stderr, "make-icon: unexpected argument \"%s\"\n%s", arg.c_str(), kUsage);
            return std::nullopt;
        }
    }
    if (positional != 2) {
        std::fputs(kUsage, stderr);
        return std::nullopt;
    }
    return options;
}

// The paper is the picture's most frequent colour: it covers most of the card.
QRgb paperColour(const QImage& picture) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    return best;
}

bool isInk(QRgb pixel, QRgb paper) {
    return std::abs(qRed(pixel) - qRed(paper)) > kInkThreshold ||
           std::abs(qGreen(pixel) - qGreen(paper)) > kInkThreshold ||
           std::abs(qBlue(pixel) - qBlue(paper)) > kInkThreshold;
}

// The tight box around the ink inside `area`, or an empty rectangle when there is none.
QRect inkBounds(const QImage& picture, const QRect& area, QRgb paper) {
    const QRect clipped = area.intersected(picture.rect());
    int left = clipped.right() + 1, right = clipped.left() - 1;
    int top = clipped.bottom() + 1, bottom = clipped.top() - 1;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (isInk(picture.pixel(x, y), paper)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < left)
        return {};
    // One pixel of paper around the ink keeps the antialiased edges whole.
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-1, -1, 1, 1) & picture.rect();
}

QImage scaledPiece(const QImage& picture, const QRect& box, double scale) {
    const QSize size(qMax(1, qRound(box.width() * scale)), qMax(1, qRound(box.height() * scale)));
    return picture.copy(box).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage composeIcon(const QImage& picture, QRgb paper, const QRect& word, const QRect& numeral,
                   const QRect& volume, int side) {
    // The picture's border line runs along its very edge.
    const QRgb frame = picture.pixel(0, picture.height() / 2);

    QImage icon(side, side, QImage::Format_RGB32);
    icon.fill(paper);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const double width = side * (1 - 2 * kMarginFraction);
    // The word spans the width; the numeral's row (the numeral, the picture's gap, the
    // volume) spans it too, with the volume kept at its height beside the numeral.
    const double wordScale = width / word.width();
    const int rowLeft = numeral.left();
    const int rowRight = std::max(numeral.right(), volume.right());
    const int rowTop = std::min(numeral.top(), volume.top());
    const int rowBottom = std::max(numeral.bottom(), volume.bottom());
    const double rowScale = width / (rowRight - rowLeft + 1);

    const double wordHeight = word.height() * wordScale;
    const double gap = (rowTop - word.bottom()) * rowScale;
    const double rowHeight = (rowBottom - rowTop + 1) * rowScale;
    const double top = (side - (wordHeight + gap + rowHeight)) / 2;
    const double left = side * kMarginFraction;

    painter.drawImage(QPointF(left, top), scaledPiece(picture, word, wordScale));
    const double rowY = top + wordHeight + gap;
    for (const QRect& piece : {numeral, volume})
        painter.drawImage(QPointF(left + (piece.left() - rowLeft) * rowScale,
                                  rowY + (piece.top() - rowTop) * rowScale),
                          scaledPiece(picture, piece, rowScale));

    painter.setPen(QColor(frame));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, side - 1, side - 1);
    const int inset = qRound(side * kFrameInsetFraction);
    painter.drawRect(inset, inset, side - 1 - 2 * inset, side - 1 - 2 * inset);
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options)
        return 2;
    // The application object finds the picture format plugins; no display is needed, as
    // nothing here draws text.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    QImageReader reader(options->input);
    const QImage picture = reader.read().convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "make-icon: cannot read %s: %s\n", qPrintable(options->input),
                     qPrintable(reader.errorString()));
        return 1;
    }
    const QRgb paper = paperColour(picture);
    struct Piece {
        const char* name;
        QRect area;
        QRect box;
    } pieces[] = {
        {"VESTORA", kWordArea, {}}, {"05", kNumeralArea, {}}, {"VOL. 1", kVolumeArea, {}}};
    for (Piece& piece : pieces) {
        piece.box = inkBounds(picture, piece.area, paper);
        if (piece.box.isEmpty()) {
            std::fprintf(stderr, "make-icon: no title art \"%s\" in %s at %dx%d+%d+%d\n",
                         piece.name, qPrintable(options->input), piece.area.width(),
                         piece.area.height(), piece.area.x(), piece.area.y());
            return 1;
        }
    }

    const QImage icon =
        composeIcon(picture, paper, pieces[0].box, pieces[1].box, pieces[2].box, options->size);
    if (!icon.save(options->output, "PNG")) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(options->output));
        return 1;
    }
    return 0;
}
