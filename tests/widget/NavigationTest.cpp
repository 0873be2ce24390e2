// Navigation as sequences of events (clicks on named elements, ticks at a given position)
// against the resulting screen, state, language and the clips the player was asked for.
// The clip player is a recording stand-in swapped into the window.

#include "NavigationFixture.h"

namespace {

struct Visit {
    const char* name;
    const char* events; // as run() takes them, separated by spaces
    Screen screen;
    int playState;
    bool korean;
    const char* opened; // clip names in the program directory, separated by spaces
};

class NavigationTable : public Navigation, public ::testing::WithParamInterface<Visit> {};

TEST_P(NavigationTable, endsOnTheExpectedScreenStateAndClips) {
    const Visit& v = GetParam();
    run(words(v.events));
    expectScreen(v.screen);
    EXPECT_EQ(TForm1Inspector::playState(form), v.playState);
    EXPECT_EQ(TForm1Inspector::koreanMode(form), v.korean);
    std::vector<std::string> expected;
    for (const auto& name : words(v.opened))
        expected.push_back("/opt/vestora/" + name);
    EXPECT_EQ(player->opened, expected);
    EXPECT_EQ(player->plays, static_cast<int>(expected.size()));
    EXPECT_EQ(player->closes, 0); // nothing but the next open closes a clip
    EXPECT_TRUE(errors.isEmpty());
}

const Visit kVisits[] = {
    {"Korean", "b_korean", Screen::Playback, 1, true, "main.avi"},
    {"English", "b_english", Screen::Playback, 2, false, "main_eng.avi"},
    {"KoreanIntroEnds", "b_korean tick@494", Screen::KoreanSelection, 0, true, "main.avi"},
    {"EnglishIntroEnds", "b_english tick@153", Screen::EnglishSelection, 0, false, "main_eng.avi"},
    {"EnglishIntroAtTheKoreanMark", "b_english tick@494", Screen::Playback, 2, false,
     "main_eng.avi"},
    {"OneShort", "b_korean tick@493", Screen::Playback, 1, true, "main.avi"},
    // A clip longer than its mark passes through the mark's frame without returning.
    {"EnglishIntroPlayingThroughItsMark", "b_english playing@153 playing@154 tick@400",
     Screen::Playback, 2, false, "main_eng.avi"},
    {"WomanKoreanPlayingThroughItsMark", "b_korean tick@494 womanImage playing@849 tick@850",
     Screen::Playback, 4, true, "main.avi woman.avi"},
    {"BeyondTheMark", "b_korean tick@495", Screen::Playback, 1, true, "main.avi"},
    {"BackDuringKoreanIntro", "b_korean back", Screen::KoreanSelection, 0, true, "main.avi"},
    {"BackDuringEnglishIntro", "b_english back", Screen::EnglishSelection, 0, false,
     "main_eng.avi"},
    {"BackTwice", "b_korean back back", Screen::Start, 0, true, "main.avi"},
    {"BackFromEnglishSelection", "b_english tick@153 back", Screen::Start, 0, false,
     "main_eng.avi"},
    {"ManKorean", "b_korean tick@494 manImage", Screen::Playback, 3, true, "main.avi man.avi"},
    {"ManKoreanEnds", "b_korean tick@494 manImage tick@849", Screen::KoreanSelection, 0, true,
     "main.avi man.avi"},
    {"WomanEnglishEnds", "b_english tick@153 womanImage_eng tick@592", Screen::EnglishSelection, 0,
     false, "main_eng.avi woman_eng.avi"},
    {"WomanEnglishAtTheKoreanMark", "b_english tick@153 womanImage_eng tick@849", Screen::Playback,
     4, false, "main_eng.avi woman_eng.avi"},
    {"ChildKorean", "b_korean back childbabyImage", Screen::Playback, 5, true,
     "main.avi baby_child.avi"},
    {"BabyKorean", "b_korean back childbabyImage1 tick@849", Screen::KoreanSelection, 0, true,
     "main.avi baby_child.avi"},
    {"ChildEnglish", "b_english back childbabyImage_eng tick@591", Screen::Playback, 5, false,
     "main_eng.avi baby_child_eng.avi"},
    {"BabyEnglish", "b_english back childbabyImage1_eng tick@592", Screen::EnglishSelection, 0,
     false, "main_eng.avi baby_child_eng.avi"},
    {"WholeKorean", "b_korean back title tick@1228 tick@1485", Screen::KoreanSelection, 0, true,
     "main.avi all.avi"},
    {"WholeEnglish", "b_english back title_eng tick@1485", Screen::Playback, 6, false,
     "main_eng.avi all_eng.avi"},
    {"WholeEnglishEnds", "b_english back title_eng tick@1228", Screen::EnglishSelection, 0, false,
     "main_eng.avi all_eng.avi"},
    {"BackDuringCategory", "b_korean tick@494 womanImage back", Screen::KoreanSelection, 0, true,
     "main.avi woman.avi"},
    // Back to the start and the other language: hot spots and end marks follow it.
    {"LanguageSwitch", "b_korean back back b_english tick@153 manImage_eng tick@592",
     Screen::EnglishSelection, 0, false, "main.avi main_eng.avi man_eng.avi"},
    {"LanguageSwitchBack", "b_english back back b_korean tick@494 title tick@1228",
     Screen::Playback, 6, true, "main_eng.avi main.avi all.avi"},
};

INSTANTIATE_TEST_SUITE_P(Visits, NavigationTable, ::testing::ValuesIn(kVisits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, theTickQueriesNothingOutsidePlayback) {
    // Events, one after the other, and the queries of the position in all after each.
    const std::pair<const char*, int> steps[] = {
        {"tick tick", 0},      {"b_korean tick@10", 1},
        {"back tick tick", 1}, // the clip plays on unseen: still no query
        {"back tick", 1},      {"b_english tick@153 tick tick", 2},
    };
    for (const auto& [events, queries] : steps) {
        run(words(events));
        EXPECT_EQ(player->queries, queries) << "after " << events;
    }
}

TEST_F(Navigation, anUnknownPlayStateQueriesNothing) {
    run({"b_korean"});
    for (int state : {7, -1, 100}) {
        TForm1Inspector::setPlayState(form, state);
        run({"tick@494"});
    }
    EXPECT_EQ(player->queries, 0);
    expectScreen(Screen::Playback);
}

TEST_F(Navigation, aClipThatCannotOpenLeavesTheEmptyPanelAndBackStillWorks) {
    player->failOpen = true;
    run({"b_english"});
    EXPECT_EQ(errors, QStringList({"Cannot open /opt/vestora/main_eng.avi: no such file."}));
    expectScreen(Screen::Playback);
    EXPECT_EQ(TForm1Inspector::playState(form), 2);
    EXPECT_EQ(player->plays, 0); // play is skipped after a failed open
    run({"tick", "tick"});
    expectScreen(Screen::Playback); // no position: nothing ever matches
    run({"back"});
    expectScreen(Screen::EnglishSelection);

    player->failOpen = true;
    run({"manImage_eng"});
    EXPECT_EQ(errors.size(), 2);
    expectScreen(Screen::Playback);
    EXPECT_EQ(TForm1Inspector::playState(form), 3);
    run({"back", "back"});
    expectScreen(Screen::Start);
}

TEST_F(Navigation, clicksOnTheRealElementsReachTheirHandlers) {
    showWithOuterSize(1288, 1002);
    clickAt(centreOf("b_english"));
    expectScreen(Screen::Playback);
    run({"tick@153"});
    clickAt(centreOf("childbabyImage1_eng"));
    EXPECT_EQ(TForm1Inspector::playState(form), 5);
    clickAt(centreOf("back"));
    expectScreen(Screen::EnglishSelection);
    clickAt(centreOf("title_eng"));
    EXPECT_EQ(TForm1Inspector::playState(form), 6);
    EXPECT_EQ(player->opened.back(), "/opt/vestora/all_eng.avi");
}

} // namespace
