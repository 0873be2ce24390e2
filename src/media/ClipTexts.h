#pragma once
// What each clip of the catalogue is, in words: the title and subtitle its demo clip shows,
// and one line the kiosk's voice says of it as it starts, each in the clip's own language.
// The demo clip maker paints the first two from here, so the voice names what the frames
// show. UTF-8.

#include "ClipCatalogue.h"

#include <array>

namespace media {

struct ClipWords {
    const char* title;
    const char* subtitle;
    const char* description; // one short sentence: the clip's sound waits for it
};

struct ClipTexts {
    Clip clip;
    ClipWords korean;
    ClipWords english;
};

inline constexpr std::array<ClipTexts, kCatalogue.size()> kClipTexts{{
    {Clip::Introduction,
     {"베스토라 05 제1권", "소개", "컬렉션과 둘러보는 방법을 소개합니다."},
     {"Vestora 05 Vol. 1", "Introduction", "The collection, and how to look through it."}},
    {Clip::Man,
     {"남성복", "셔츠 · 재킷 · 코트", "셔츠와 재킷, 코트의 도면입니다."},
     {"Menswear", "Shirts · Jackets · Coats", "Shirts, jackets and coats, drawn as flats."}},
    {Clip::Woman,
     {"여성복", "드레스 · 블라우스 · 스커트", "드레스와 블라우스, 스커트의 도면입니다."},
     {"Womenswear", "Dresses · Blouses · Skirts", "Dresses, blouses and skirts, drawn as flats."}},
    {Clip::ChildBaby,
     {"아동복 · 유아복", "놀이옷 · 원피스 · 아기옷", "놀이옷과 원피스, 아기옷의 도면입니다."},
     {"Children & Baby", "Rompers · Dresses · Babywear",
      "Rompers, dresses and babywear, drawn as flats."}},
    {Clip::Whole,
     {"전체 컬렉션", "남성복 · 여성복 · 아동복", "남성복, 여성복, 아동복을 차례로 봅니다."},
     {"The Whole Collection", "Men · Women · Children",
      "Every section in turn: men, women and children."}},
}};

constexpr const ClipWords& clipWords(Clip clip, Language language) {
    for (const auto& t : kClipTexts)
        if (t.clip == clip)
            return language == Language::Korean ? t.korean : t.english;
    return kClipTexts.front().english; // unreachable: every Clip has a row
}

} // namespace media
