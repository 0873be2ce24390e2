#pragma once
// How loud the kiosk is for the visitor in front of it: a few steps of 3 dB each, from 18 dB
// under the clips' own level to 6 dB over it, starting at that level (today's, the same for
// a visitor who never touches it). Softer and louder move a step and stop at the ends; the
// window puts the level back to its start when a visit is over (a language chosen anew, or
// the start screen left a minute without a key or a touch). The clips' sound and the kiosk's
// voice follow the same level (Engine.h, Speech.h); what a visitor is told of a change is
// volumeWords().

#include <QString>

#include <optional>

namespace ui {

enum class ScreenLanguage;

class VisitorVolume {
public:
    static constexpr int kStepDecibels = 3;
    static constexpr int kLowestDecibels = -18;
    static constexpr int kHighestDecibels = 6;
    // Steps are counted from 1, the softest.
    static constexpr int kSteps = (kHighestDecibels - kLowestDecibels) / kStepDecibels + 1;
    static constexpr int kDefaultStep = -kLowestDecibels / kStepDecibels + 1;

    int step() const { return current; }
    int decibels() const { return kLowestDecibels + (current - 1) * kStepDecibels; }
    bool atDefault() const { return current == kDefaultStep; }

    // Each is true when the level changed.
    bool softer();
    bool louder();
    bool reset();

private:
    int current = kDefaultStep;
};

// What the voice and a screen reader are told after softer (`louder` false) or louder was
// asked, the level now at `step`: in the screen's language, or in both where the screen is
// both languages' (no language).
QString volumeWords(int step, bool louder, std::optional<ScreenLanguage> language);

} // namespace ui
