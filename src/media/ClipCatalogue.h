#pragma once
// The clip catalogue: which file plays for which clip and language, and the position (in
// frames) at which each clip counts as finished. The navigation waits for a clip's
// position to equal its end mark exactly, so a clip file must have exactly that many
// frames for the selection screen to come back by itself. Everything that names a clip
// (the window, the demo clip maker, the clip checker) reads this table.

#include <array>
#include <string>
#include <string_view>

namespace media {

enum class Clip { Introduction, Man, Woman, ChildBaby, Whole };
enum class Language { Korean, English };

struct CatalogueEntry {
    Clip clip;
    std::string_view koreanFile;
    std::string_view englishFile;
    int koreanEndMark;
    int englishEndMark;
};

// Names begin with the separator and are appended to the program directory as they are.
inline constexpr std::array<CatalogueEntry, 5> kCatalogue{{
    {Clip::Introduction, "/main.avi", "/main_eng.avi", 494, 153},
    {Clip::Man, "/man.avi", "/man_eng.avi", 849, 592},
    {Clip::Woman, "/woman.avi", "/woman_eng.avi", 849, 592},
    {Clip::ChildBaby, "/baby_child.avi", "/baby_child_eng.avi", 849, 592},
    {Clip::Whole, "/all.avi", "/all_eng.avi", 1485, 1228},
}};

inline constexpr std::array<Language, 2> kLanguages{Language::Korean, Language::English};

constexpr const CatalogueEntry& entry(Clip clip) {
    for (const auto& e : kCatalogue)
        if (e.clip == clip)
            return e;
    return kCatalogue.front(); // unreachable: every Clip has a row
}

constexpr std::string_view clipName(Clip clip, Language language) {
    const auto& e = entry(clip);
    return language == Language::Korean ? e.koreanFile : e.englishFile;
}

constexpr int endMark(Clip clip, Language language) {
    const auto& e = entry(clip);
    return language == Language::Korean ? e.koreanEndMark : e.englishEndMark;
}

// The language a clip file speaks, from its name as the catalogue gives it (a path ending in
// an English clip's name is English; any other clip is taken to be Korean, the collection's
// first language).
constexpr Language clipLanguage(std::string_view path) {
    for (const auto& e : kCatalogue)
        if (path.ends_with(e.englishFile))
            return Language::English;
    return Language::Korean;
}

// ISO 639-2, as containers tag their streams' language.
constexpr std::string_view languageCode(Language language) {
    return language == Language::Korean ? "kor" : "eng";
}

// A clip's path: the program directory followed directly by the clip's name, nothing
// added or removed between them (a program at the root gives "//main.avi").
inline std::string clipPath(std::string_view appDir, Clip clip, Language language) {
    std::string path(appDir);
    path += clipName(clip, language);
    return path;
}

} // namespace media
