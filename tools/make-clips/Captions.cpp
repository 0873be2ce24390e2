/*
 * Builds two timed caption cues for a clip and writes them in a file beside it. captionsFor splits
 * the time from the title's first appearance to just before the end into two equal halves: the
 * title first, then the kicker and subtitle on two lines. webVtt and subRip turn the cues into
 * text through the shared stamp helper. writeCaptions picks SubRip for Korean looks and WebVTT for
 * the rest, and writes the whole text through QSaveFile.
 */
#include "Captions.h"

#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace makeclips {

namespace {
// The title fades in from half a second (FramePainter); the words stay up until a moment
// before the clip's end, so the last cue is always within it.
constexpr double kFirstWordsSeconds = 0.5;
constexpr double kTailSeconds = 0.3;

// Rounds to whole milliseconds before splitting, so 61.2 s becomes 61200 ms, which gives
// "00:01:01,200" with hours and ',' or "01:01.200" without; without hours the minutes are not
// wrapped at 60.
std::string stamp(double seconds, char fractionSeparator, bool hours) {
    const auto ms = static_cast<long long>(std::llround(seconds * 1000.0));
    char text[32];
    if (hours)
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%c%03lld", ms / 3600000,
                      ms / 60000 % 60, ms / 1000 % 60, fractionSeparator, ms % 1000);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld%c%03lld", ms / 60000, ms / 1000 % 60,
                      fractionSeparator, ms % 1000);
    return text;
}
} // namespace

std::vector<CaptionCue> captionsFor(const ClipLook& look, double seconds) {
    // End is never below 0.7 s, so each cue keeps a positive length: a 10 s clip gives end 9.7 and
    // middle 5.1, while a 0.5 s clip gives end 0.7 and middle 0.6.
    const double end = std::max(kFirstWordsSeconds + 0.2, seconds - kTailSeconds);
    const double middle = (kFirstWordsSeconds + end) / 2;
    return {
        {kFirstWordsSeconds, middle, look.title},
        {middle, end, look.kicker + QLatin1Char('\n') + look.subtitle},
    };
}

// The header line comes first, then each cue after a blank line, using minute-based stamps with
// '.' before the milliseconds.
std::string webVtt(const std::vector<CaptionCue>& cues) {
    std::string text = "WEBVTT\n";
    for (const CaptionCue& cue : cues)
        text += "\n" + stamp(cue.startSeconds, '.', false) + " --> " +
                stamp(cue.endSeconds, '.', false) + "\n" + cue.text.toStdString() + "\n";
    return text;
}

// Cues are numbered from 1, with hour-based stamps and ',' before the milliseconds, and each is
// followed by a blank line.
std::string subRip(const std::vector<CaptionCue>& cues) {
    std::string text;
    int number = 0;
    for (const CaptionCue& cue : cues)
        text += std::to_string(++number) + "\n" + stamp(cue.startSeconds, ',', true) + " --> " +
                stamp(cue.endSeconds, ',', true) + "\n" + cue.text.toStdString() + "\n\n";
    return text;
}

std::string writeCaptions(const std::string& clipPath, const ClipLook& look, double seconds) {
    std::filesystem::path path(clipPath);
    path.replace_extension(look.korean ? ".srt" : ".vtt");
    const std::vector<CaptionCue> cues = captionsFor(look, seconds);
    const std::string text = look.korean ? subRip(cues) : webVtt(cues);
    QSaveFile file(QString::fromStdString(path.string()));
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit throws with the path and Qt's error text.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        throw std::runtime_error("Cannot write " + path.string() + ": " +
                                 file.errorString().toStdString());
    return path.string();
}

} // namespace makeclips
