/*
 * Assembles a ClipLook from a catalogue clip and language: the language label and default kicker
 * are chosen by language, and the title and subtitle come from clipWords as UTF-8. Each clip then
 * gets its own accent colour, sketch and melody root frequency.
 */
#include "ClipLook.h"

#include "ClipTexts.h"

namespace makeclips {

ClipLook lookFor(media::Clip clip, media::Language language) {
    const bool korean = language == media::Language::Korean;
    ClipLook look;
    look.korean = korean;
    look.language = korean ? QStringLiteral("한국어") : QStringLiteral("English");
    // This issue kicker is replaced only for Introduction.
    look.kicker =
        korean ? QStringLiteral("베스토라 05 · 제1권") : QStringLiteral("VESTORA 05 · VOL. 1");

    const media::ClipWords& words = media::clipWords(clip, language);
    look.title = QString::fromUtf8(words.title);
    look.subtitle = QString::fromUtf8(words.subtitle);

    // The switch has no default, so a clip not listed here keeps ClipLook's defaults:
    // Sketch::Shirt, 220 Hz and a default-constructed accent.
    switch (clip) {
    case media::Clip::Introduction:
        look.kicker =
            korean ? QStringLiteral("디자인 컬렉션") : QStringLiteral("DESIGN COLLECTION");
        look.accent = QColor(0x3c, 0x6e, 0x71);
        look.sketch = Sketch::DressForm;
        look.rootHz = 196.00; // G
        break;
    case media::Clip::Man:
        look.accent = QColor(0x4a, 0x65, 0x83);
        look.sketch = Sketch::Shirt;
        look.rootHz = 174.61; // F
        break;
    case media::Clip::Woman:
        look.accent = QColor(0xa8, 0x5d, 0x6e);
        look.sketch = Sketch::Dress;
        look.rootHz = 220.00; // A
        break;
    case media::Clip::ChildBaby:
        look.accent = QColor(0x5f, 0x8a, 0x64);
        look.sketch = Sketch::ChildPair;
        look.rootHz = 261.63; // C
        break;
    case media::Clip::Whole:
        look.accent = QColor(0xb0, 0x7d, 0x3a);
        look.sketch = Sketch::Rail;
        look.rootHz = 146.83; // D
        break;
    }
    return look;
}

} // namespace makeclips
