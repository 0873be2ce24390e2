#include "ClipLook.h"

namespace makeclips {

ClipLook lookFor(media::Clip clip, media::Language language) {
    const bool korean = language == media::Language::Korean;
    ClipLook look;
    look.korean = korean;
    look.language = korean ? QStringLiteral("한국어") : QStringLiteral("English");
    look.kicker =
        korean ? QStringLiteral("베스토라 05 · 제1권") : QStringLiteral("VESTORA 05 · VOL. 1");

    switch (clip) {
    case media::Clip::Introduction:
        look.kicker =
            korean ? QStringLiteral("디자인 컬렉션") : QStringLiteral("DESIGN COLLECTION");
        look.title =
            korean ? QStringLiteral("베스토라 05 제1권") : QStringLiteral("Vestora 05 Vol. 1");
        look.subtitle = korean ? QStringLiteral("소개") : QStringLiteral("Introduction");
        look.accent = QColor(0x3c, 0x6e, 0x71);
        look.sketch = Sketch::DressForm;
        look.rootHz = 196.00; // G
        break;
    case media::Clip::Man:
        look.title = korean ? QStringLiteral("남성복") : QStringLiteral("Menswear");
        look.subtitle = korean ? QStringLiteral("셔츠 · 재킷 · 코트")
                               : QStringLiteral("Shirts · Jackets · Coats");
        look.accent = QColor(0x4a, 0x65, 0x83);
        look.sketch = Sketch::Shirt;
        look.rootHz = 174.61; // F
        break;
    case media::Clip::Woman:
        look.title = korean ? QStringLiteral("여성복") : QStringLiteral("Womenswear");
        look.subtitle = korean ? QStringLiteral("드레스 · 블라우스 · 스커트")
                               : QStringLiteral("Dresses · Blouses · Skirts");
        look.accent = QColor(0xa8, 0x5d, 0x6e);
        look.sketch = Sketch::Dress;
        look.rootHz = 220.00; // A
        break;
    case media::Clip::ChildBaby:
        look.title = korean ? QStringLiteral("아동복 · 유아복") : QStringLiteral("Children & Baby");
        look.subtitle = korean ? QStringLiteral("놀이옷 · 원피스 · 아기옷")
                               : QStringLiteral("Rompers · Dresses · Babywear");
        look.accent = QColor(0x5f, 0x8a, 0x64);
        look.sketch = Sketch::ChildPair;
        look.rootHz = 261.63; // C
        break;
    case media::Clip::Whole:
        look.title =
            korean ? QStringLiteral("전체 컬렉션") : QStringLiteral("The Whole Collection");
        look.subtitle = korean ? QStringLiteral("남성복 · 여성복 · 아동복")
                               : QStringLiteral("Men · Women · Children");
        look.accent = QColor(0xb0, 0x7d, 0x3a);
        look.sketch = Sketch::Rail;
        look.rootHz = 146.83; // D
        break;
    }
    return look;
}

} // namespace makeclips
