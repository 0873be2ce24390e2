#pragma once
// The demo clips' captions: the words each clip draws (its title, then its subtitle under
// the kicker), timed to when they are on its page, written beside the clip under its base
// name, as a content author would: WebVTT for the English clips, SubRip for the Korean,
// so that a newcomer sees captions at once and both formats are in play.

#include "ClipLook.h"

#include <string>
#include <vector>

namespace makeclips {

struct CaptionCue {
    double startSeconds;
    double endSeconds;
    QString text;
};

// The cues of a clip `seconds` long that looks like `look`.
std::vector<CaptionCue> captionsFor(const ClipLook& look, double seconds);

std::string webVtt(const std::vector<CaptionCue>& cues);
std::string subRip(const std::vector<CaptionCue>& cues);

// Writes the clip's captions beside `clipPath` (its extension replaced by .vtt or .srt),
// whole or not at all; returns the file's path. Throws std::runtime_error.
std::string writeCaptions(const std::string& clipPath, const ClipLook& look, double seconds);

} // namespace makeclips
