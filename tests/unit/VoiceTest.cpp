// Which voice says each language, from the module the speech service names: espeak-ng's US
// English and Korean voices by their names (as `spd-say -L -o espeak-ng` lists them), and
// for any other module the language alone, which the module turns into its own voice.
#include "Voice.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using platform::VoiceChoice;

struct Case {
    const char* module;
    bool korean;
    VoiceChoice voice;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << (c.module[0] ? c.module : "(none)") << (c.korean ? " ko" : " en");
}

class ChooseVoice : public testing::TestWithParam<Case> {};

TEST_P(ChooseVoice, byNameWhereTheModulesNamesAreKnownElseByLanguage) {
    const VoiceChoice chosen = platform::chooseVoice(GetParam().korean, GetParam().module);
    EXPECT_EQ(chosen.language, GetParam().voice.language);
    EXPECT_EQ(chosen.name, GetParam().voice.name);
}

const Case cases[] = {
    {"espeak-ng", false, {"en-US", "English (America)"}},
    {"espeak-ng", true, {"ko", "Korean"}},
    // espeak-ng's voices under another module's names are not espeak-ng's list.
    {"espeak-ng-mbrola", false, {"en-US", ""}},
    {"espeak-ng-mbrola", true, {"ko", ""}},
    {"pico", false, {"en-US", ""}},
    {"rhvoice", true, {"ko", ""}},
    {"", false, {"en-US", ""}},
    {"", true, {"ko", ""}},
};

INSTANTIATE_TEST_SUITE_P(Modules, ChooseVoice, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.module[0] ? info.param.module : "none";
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + (info.param.korean ? "_ko" : "_en");
                         });

} // namespace
