#pragma once
// AudioFocus: one voice at a time. Each clip with sound asks to be heard when its player
// says so (its picture is seen and it is not muted) and it is playing; the window's clip
// player leads, the side pane follows. A following voice is silent while a leading one
// is heard; when the leading clip ends, pauses or is left, the following one is heard
// again. A leading voice is never silenced by another.
//
// Threads: GUI thread only.

#include <vector>

namespace media::engine {

class AudioOutput;

struct Voice {
    bool wanted = false;  // its player wants it heard (seen, not muted)
    bool playing = false; // playing now (not paused, not at its end)
    bool leading = false; // the window's clip player, not the side pane
};

// Which of `voices` are heard.
std::vector<bool> heardVoices(const std::vector<Voice>& voices);

// Every AudioOutput alive, so a change in one can silence or release another.
class AudioFocus {
public:
    static void enter(AudioOutput* output);
    static void leave(AudioOutput* output);
    // Recomputes who is heard and tells each output.
    static void update();
};

} // namespace media::engine
