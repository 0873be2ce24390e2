#pragma once
// The words painted on the start picture and the selection sheets, in both languages. The
// artwork tool paints them from here and the kiosk's voice reads them out from here, so what
// a visitor who cannot see the pictures hears is what the pictures say. UTF-8, as painted
// (capitals and separators included; the voice makes them speakable).

#include <array>

namespace words {

struct Pair {
    const char* korean;
    const char* english;
};

// The start picture, top to bottom.
inline constexpr const char* kArchive = "THE DESIGN ARCHIVE";
inline constexpr const char* kWordmark = "VESTORA";
inline constexpr const char* kNumber = "05";
inline constexpr const char* kVolume = "VOL. 1";
inline constexpr Pair kTagline{"의상 디자인 컬렉션 제1권", "A collection of garment designs"};
inline constexpr const char* kStartFooter = "DRAWINGS  ·  FABRIC STUDIES  ·  FILMS";
inline constexpr Pair kAskLanguage{"언어를 선택하십시오", "Choose your language"};
inline constexpr Pair kLanguageButtons{"한국어", "English"};

// The selection sheets, top to bottom: the header, the five plates, three lines of text
// (the first takes the number of designs), the cloth chips and the hot labels.
inline constexpr const char* kSheetHeader = "VESTORA 05  ·  VOL. 1";
inline constexpr Pair kSheetKind{"디자인 도면 견본", "DESIGN DRAWINGS — SAMPLE SHEET"};
inline constexpr std::array<Pair, 5> kPlates{{{"코트", "Coat"},
                                              {"원피스", "Dress"},
                                              {"셔츠", "Shirt"},
                                              {"바지", "Trousers"},
                                              {"아기 롬퍼", "Baby romper"}}};
inline constexpr std::array<Pair, 3> kSheetLines{{
    {"베스토라 05 컬렉션은 남성복, 여성복, 아동복, 유아복 디자인 %1점을 도면 그대로 담았습니다.",
     "Vestora 05 gathers %1 garment designs for men, women, children and babies, drawn as flats."},
    {"재단선과 봉제선, 단추 자리까지 한 장씩 살펴보고 부문마다 준비된 영상을 감상하십시오.",
     "Every cutting line, seam and button is shown sheet by sheet, and each section has a film "
     "of its own."},
    {"아래에서 부문을 고르거나 전체 컬렉션을 보실 수 있습니다.",
     "Choose a section below, or view the whole collection."},
}};
inline constexpr std::array<Pair, 3> kChips{
    {{"울 트윌", "Wool twill"}, {"헤링본", "Herringbone"}, {"글렌 체크", "Glen check"}}};
inline constexpr Pair kWholeLabel{"전체 컬렉션 보기", "View the whole collection"};

// The category labels, each with the number of designs it holds (the same in both
// languages: they count one collection), in the order they are painted.
struct Category {
    Pair name;
    int designs;
};
inline constexpr std::array<Category, 4> kCategories{{
    {{"남성", "Man"}, 96},
    {{"여성", "Woman"}, 128},
    {{"아동", "Child"}, 64},
    {{"유아", "Baby"}, 42},
}};

constexpr int totalDesigns() {
    int total = 0;
    for (const Category& c : kCategories)
        total += c.designs;
    return total;
}

} // namespace words
