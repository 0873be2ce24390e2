/*
 * Builds a caption track once from raw cues, then answers lookups by scanning the cues in start
 * order and stopping at the first one that starts too late; every lookup relies on that sorting.
 */
#include "Captions.h"

#include <algorithm>

namespace media::engine {

CaptionTrack::CaptionTrack(std::vector<Cue> given) {
    for (Cue& cue : given) {
        cue.text = cue.text.trimmed();
        // A cue is kept only if its trimmed text is non-empty and it ends strictly after it
        // starts.
        if (!cue.text.isEmpty() && cue.endSeconds > cue.startSeconds)
            cues.push_back(std::move(cue));
    }
    // Stable, so cues with equal starts keep their given order, which is the order textAt() joins
    // them in.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const Cue& a, const Cue& b) { return a.startSeconds < b.startSeconds; });
}

QString CaptionTrack::textAt(double seconds) const {
    QString text;
    for (const Cue& cue : cues) {
        if (cue.startSeconds > seconds)
            break;
        // The end is exclusive: a cue over [1, 3) is not up at 3.
        if (seconds < cue.endSeconds) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += cue.text;
        }
    }
    return text;
}

std::optional<double> CaptionTrack::nextChangeAfter(double seconds) const {
    std::optional<double> next;
    for (const Cue& cue : cues) {
        // Once a cue starts at or after the nearest edge found, no later cue can offer an earlier
        // one. For cues [1,3] and [2,5] asked after 0.5, the first gives 1, and the second's start
        // of 2 ends the scan.
        if (next && cue.startSeconds >= *next)
            break;
        for (double edge : {cue.startSeconds, cue.endSeconds})
            if (edge > seconds && (!next || edge < *next))
                next = edge;
    }
    return next;
}

double CaptionTrack::lastEndSeconds() const {
    double last = 0.0;
    for (const Cue& cue : cues)
        last = std::max(last, cue.endSeconds);
    return last;
}

} // namespace media::engine
