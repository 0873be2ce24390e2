#pragma once
// Captions: the timed lines a clip's narration is written out in, for visitors who cannot
// hear it. A track is read once per clip (CaptionReader.h, from a file beside the clip or a
// text stream inside it) and then only looked up: which words are up at a time on the
// clip's clock, and when that next changes, so the presenter can wake for it.
//
// Times are seconds on the clip's clock (0 at its first picture). A cue is up from its start
// until just before its end; cues that overlap are shown together, the earlier first.
//
// Threads: a track is built on one thread and handed over whole; after that it is only
// read, so any thread may read it.

#include <QString>

#include <optional>
#include <vector>

namespace media::engine {

struct Cue {
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    QString text; // plain text; lines broken by '\n'
};

class CaptionTrack {
public:
    CaptionTrack() = default;
    // Cues with no words or no time are left out; the rest are kept in order of start.
    explicit CaptionTrack(std::vector<Cue> cues);

    bool empty() const { return cues.empty(); }
    std::size_t size() const { return cues.size(); }
    const std::vector<Cue>& all() const { return cues; }
    // The words up at `seconds` (empty between cues).
    QString textAt(double seconds) const;
    // The first time after `seconds` at which textAt() may change.
    std::optional<double> nextChangeAfter(double seconds) const;
    // When the last cue ends (0 with none).
    double lastEndSeconds() const;

private:
    std::vector<Cue> cues;
};

} // namespace media::engine
