#pragma once
// How each demo clip looks and sounds: its words in its own language, its colour, which
// garments it sketches and the key of its melody. The file names and lengths come from
// the catalogue; this table only adds the artwork.

#include "ClipCatalogue.h"

#include <QColor>
#include <QString>

namespace makeclips {

enum class Sketch { DressForm, Shirt, Dress, ChildPair, Rail };

struct ClipLook {
    QString kicker; // the small line above the title
    QString title;
    QString subtitle;
    QString language; // shown at the foot of the frame
    bool korean = false;
    QColor accent;
    Sketch sketch = Sketch::Shirt;
    double rootHz = 220.0; // the melody's key note
};

ClipLook lookFor(media::Clip clip, media::Language language);

} // namespace makeclips
