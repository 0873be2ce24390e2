#pragma once
// The painted buttons and labels that lie under the window's click areas. Each is painted
// strictly inside its area's rectangle, and all but the buttons' plates keep one pixel
// clear along its edges: at run time the picture may sit a pixel off its hot spots.

#include <QPainter>
#include <QRect>
#include <QString>

#include <vector>

namespace artwork {

enum class Language { Korean, English };

struct HotLabel {
    enum class Kind { Button, Title, Category };

    Kind kind;
    QRect area; // the click area in the picture's coordinates, as the window places it
    QRect rect; // the part of the area the label is painted in: within the picture's margins
    QString text;
    QString count; // categories only: how many designs the category holds
    Language language;
};

// The rectangle inside which a label's ink must stay: the whole area for a button's plate,
// one pixel less on every side for anything else.
QRect inkBounds(const HotLabel& label);

// Paints the labels; categories of one picture share one type size and baseline, the
// largest that lets every one of them fit.
void paintHotLabels(QPainter& p, const std::vector<HotLabel>& labels);

} // namespace artwork
