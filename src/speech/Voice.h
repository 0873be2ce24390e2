#pragma once
// Which voice says a language, chosen without reading the speech service's voice list (with
// espeak-ng, some 13,000 lines that take libspeechd a second and a half to read): the
// language's code, which the service's module turns into its own voice for it, and, for a
// module whose voices are known by name, the name of the one wanted. A name the module does
// not have leaves the language's own voice in place, so the code is the fallback.

#include <string>
#include <string_view>

namespace platform {

struct VoiceChoice {
    std::string language; // an IETF language tag, as SET LANGUAGE takes it ("en-US")
    std::string name;     // SET SYNTHESIS_VOICE's name; empty: the language's own voice
    bool operator==(const VoiceChoice&) const = default;
};

// The voice for Korean or English text, by the name of the module the service speaks with
// (as its GET OUTPUT_MODULE tells it, "espeak-ng").
VoiceChoice chooseVoice(bool korean, std::string_view module);

} // namespace platform
