/*
 * Keeps a process-wide list of live AudioOutputs and decides which are heard. update takes each
 * output's Voice, passes them to heardVoices and hands each output its answer. leave recomputes at
 * once, so a follower is heard again; enter does not, and the new output's later state changes
 * call update.
 */
#include "AudioFocus.h"

#include "AudioOutput.h"

#include <algorithm>

namespace media::engine {

namespace {
std::vector<AudioOutput*>& outputs() {
    static std::vector<AudioOutput*> all;
    return all;
}
} // namespace

std::vector<bool> heardVoices(const std::vector<Voice>& voices) {
    // Example: leader wanted but paused, follower wanted and playing: leaderHeard is false, so the
    // follower is heard. Two heard leaders are both heard.
    const bool leaderHeard = std::any_of(voices.begin(), voices.end(), [](const Voice& v) {
        return v.leading && v.wanted && v.playing;
    });
    std::vector<bool> heard;
    heard.reserve(voices.size());
    for (const Voice& v : voices)
        heard.push_back(v.wanted && v.playing && (v.leading || !leaderHeard));
    return heard;
}

void AudioFocus::enter(AudioOutput* output) {
    outputs().push_back(output);
}

void AudioFocus::leave(AudioOutput* output) {
    auto& all = outputs();
    // Erase-remove drops every copy of the pointer; an unknown pointer changes nothing.
    all.erase(std::remove(all.begin(), all.end(), output), all.end());
    update();
}

void AudioFocus::update() {
    // Works on a copy: all, voices and heard share one order, index i in each.
    const std::vector<AudioOutput*> all = outputs();
    std::vector<Voice> voices;
    voices.reserve(all.size());
    for (const AudioOutput* output : all)
        voices.push_back(output->voice());
    const std::vector<bool> heard = heardVoices(voices);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->setHeard(heard[i]);
}

} // namespace media::engine
