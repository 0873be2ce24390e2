#pragma once
// CaptionReader: where a clip's captions come from and what they say. A content author puts
// a caption file beside the clip under its base name (main.vtt or main.srt beside main.avi;
// WebVTT, SubRip, or ASS as .ass), or muxes a text subtitle stream into the clip (MKV,
// MP4); the file beside the clip comes first, and of several streams the one in the clip's
// language. Everything is read by FFmpeg's own demuxers and decoders; the only work done
// here is turning a decoded ASS event into its plain words.
//
// A file that is there but cannot be read, or holds no cue, is a problem to report (one
// line of the kiosk's log), never a reason to stop the clip: it plays without captions.
//
// Threads: any thread, once the libraries are loaded; a read is interrupted by its stop
// token (a stream inside a long clip means reading the whole file).

#include "Captions.h"

#include <QString>

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace media::engine {

struct CaptionSource {
    std::string path;    // the file the captions came from ("" when none was found)
    CaptionTrack track;  // empty when none was found or the file gave nothing
    std::string problem; // why a caption file gave nothing, in plain words ("" if it did)
};

// The caption files a clip may have beside it, in the order they are tried; for a clip
// name that is a link, those beside the file it leads to follow.
std::vector<std::string> captionFilesFor(const std::string& clipPath);

// The clip's captions: a file beside it, else a text stream inside it in `language`
// (ISO 639-2: "kor", "eng"). Throws nothing: what goes wrong is in `problem`.
CaptionSource readCaptions(const std::string& clipPath, std::string_view language,
                           std::stop_token stop = {});

// One caption file, its format by its extension. Throws Exception naming the file.
CaptionTrack readCaptionFile(const std::string& path, std::stop_token stop = {});

// The plain words of one event as FFmpeg's text decoders give it ("ReadOrder, Layer,
// Style, Name, MarginL, MarginR, MarginV, Effect, Text"): override tags in braces dropped,
// \N and \n made line breaks, \h a space.
QString plainCaptionText(const QString& assEvent);

// "Captions of PATH cannot be used: PROBLEM; the clip plays without them", through the
// kiosk's log, when `source` has a problem.
void logCaptionProblem(const CaptionSource& source);

} // namespace media::engine
