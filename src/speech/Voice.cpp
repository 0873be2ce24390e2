#include "Voice.h"

namespace platform {

VoiceChoice chooseVoice(bool korean, std::string_view module) {
    // US English, as the visitors' English is written. espeak-ng's voice for a bare "en" is
    // British, and its first voice whose tag reads as en-US is the Caribbean one, which a
    // chooser that goes by tags alone ends up with; its names are what its module lists.
    VoiceChoice choice{korean ? "ko" : "en-US", {}};
    if (module == "espeak-ng")
        choice.name = korean ? "Korean" : "English (America)";
    return choice;
}

} // namespace platform
