#pragma once
// What the kiosk's voice tells a visitor who cannot see the screen, beyond the name of the
// focused control: where they are and which keys do what (the first key of a visit), the
// words a screen's picture shows (each screen change), what a clip shows (each clip start)
// and what a picture shows (the describe key). The words come from the tables the artwork
// and the demo clips are made from (PictureWords.h, ClipTexts.h), made speakable: capitals as
// words, separators as pauses. The start screen is both languages' and is told in both,
// Korean first as its buttons stand; every other screen in its own language.

#include "ClipCatalogue.h"

#include <QString>

namespace ui {

enum class ScreenLanguage { Korean, English };

// Where a visitor is: the start screen, a selection, or a clip playing.
struct Place {
    enum class Screen { Start, Selection, Playback };
    Screen screen = Screen::Start;
    ScreenLanguage language = ScreenLanguage::Korean; // of a selection or a clip
    media::Clip clip = media::Clip::Introduction;     // of a clip playing
};

// Where the visitor is and which keys move, choose, go back, repeat and describe; the
// collection is called by `caption`, the window's title, in English.
QString orientation(const Place& place, const QString& caption);
// The words the start picture shows in one of its two languages, after a lead-in.
QString startWords(ScreenLanguage language);
// The words a selection sheet shows, after a lead-in, its labels with their counts last, as
// they lie.
QString selectionWords(ScreenLanguage language);
// A clip's title and its line of description, in its language.
QString clipWords(media::Clip clip, ScreenLanguage language);
// What the picture on screen shows, for the describe key; a clip playing is told by its
// words.
QString pictureDescription(const Place& place);

// Painted words made speakable: words in capitals as plain words, the middle dot and the
// dash between words as commas, runs of spaces as one.
QString speakable(const QString& painted);

} // namespace ui
