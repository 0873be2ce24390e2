#pragma once
// Whether a directory holds a working clip set: for each clip of the catalogue, whether its
// file is there, opens, and has exactly its end mark as frame count (a clip of any other
// length plays, but never brings the selection back by itself: the commonest mistake when
// clips are replaced). The clip checker prints these verdicts; the program logs those that
// are not right at start-up, so both always say the same of the same file.

#include "ClipCatalogue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

namespace media {

struct ClipVerdict {
    enum class Status { Ok, Missing, Unreadable, WrongLength };
    Clip clip = Clip::Introduction;
    Language language = Language::Korean;
    std::string path;
    Status status = Status::Ok;
    int endMark = 0;
    std::int64_t frames = 0; // counted, for Ok and WrongLength
    QString reason;          // why it is unreadable
    double seconds = 0;      // the clip's length, for Ok and WrongLength

    // Its captions, found as the player finds them (they are not required).
    struct Captions {
        enum class Status { None, Ok, Unreadable, PastEnd };
        Status status = Status::None;
        std::string path;
        std::size_t cues = 0;
        double lastEndSeconds = 0;
        QString reason; // why they are unreadable
    } captions;
    // A clip that plays but whose captions cannot be used, or run past its end, needs
    // attention too.
    bool needsAttention() const {
        return status != Status::Ok || captions.status == Captions::Status::Unreadable ||
               captions.status == Captions::Status::PastEnd;
    }
};

// The verdict on one clip of `dir` (the program directory, as the window appends names to
// it). Decodes the whole clip; any thread once the decoding libraries are loaded. Empty once
// `stop` is requested.
std::optional<ClipVerdict> checkClip(std::string_view dir, Clip clip, Language language,
                                     std::stop_token stop = {});

// The verdict in words, after the clip's path: "missing (needs exactly 592 frames)",
// "800 frames, needs exactly 849", "ok, 849 frames"...
QString verdictText(const ClipVerdict& verdict);
// The captions' verdict in words: "no captions", "captions main.srt, 3 cues within the
// clip", "captions main.vtt unreadable: ...", "captions main.vtt run to 40.0 s, past the
// clip's end at 33.0 s".
QString captionsText(const ClipVerdict& verdict);

// Every clip of the catalogue, in catalogue order, Korean before English; `report` is called
// with each verdict as it is reached. Returns how many are not right, or nothing when
// stopped first.
std::optional<int> checkClips(std::string_view dir,
                              const std::function<void(const ClipVerdict&)>& report,
                              std::stop_token stop = {});

inline constexpr int kClipCount = static_cast<int>(kCatalogue.size() * kLanguages.size());

} // namespace media
