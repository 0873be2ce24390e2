// One voice at a time, as a table: the window's clip (leading) silences the side pane
// (following) while it is heard; a leader that is hidden, muted, paused or at its end
// silences nobody; nothing unwanted or not playing is ever heard.

#include "AudioFocus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using media::engine::heardVoices;
using media::engine::Voice;

namespace {

struct FocusCase {
    const char* name;
    std::vector<Voice> voices; // {wanted, playing, leading}
    std::vector<bool> heard;
};

const Voice kPanel{true, true, true};
const Voice kPanelHidden{false, true, true};
const Voice kPanelEnded{true, false, true};
const Voice kPane{true, true, false};
const Voice kPaneMuted{false, true, false};
const Voice kPanePaused{true, false, false};

const FocusCase kCases[] = {
    {"PaneAlone_isHeard", {kPane}, {true}},
    {"PanelAlone_isHeard", {kPanel}, {true}},
    {"PanelAndPane_onlyThePanel", {kPane, kPanel}, {false, true}},
    {"PanelLeftWithBack_paneHeardAgain", {kPane, kPanelHidden}, {true, false}},
    {"PanelAtItsEnd_paneHeardAgain", {kPane, kPanelEnded}, {true, false}},
    {"PaneMuted_silentWithOrWithoutThePanel", {kPaneMuted, kPanelHidden}, {false, false}},
    {"PanePaused_silent", {kPanePaused}, {false}},
    {"TwoPanels_bothLead", {kPanel, kPanel, kPane}, {true, true, false}},
    {"NothingPlaying_nothingHeard", {kPanePaused, kPanelEnded}, {false, false}},
};

class AudioFocusTable : public ::testing::TestWithParam<FocusCase> {};

} // namespace

TEST_P(AudioFocusTable, Voices_heardByTheRule) {
    EXPECT_EQ(heardVoices(GetParam().voices), GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Focus, AudioFocusTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
