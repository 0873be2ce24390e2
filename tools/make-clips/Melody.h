#pragma once
// The demo clips' sound: a slow, quiet bell melody on a pentatonic scale over a soft low
// drone, fading in at the start and out at the end. Every sample is computed from its
// absolute position, so the writer can ask for the sound in pieces of any size.

#include <cstdint>

namespace makeclips {

class Melody {
public:
    Melody(double rootHz, long long totalSamples, int sampleRate);
    void fill(std::int16_t* samples, int count, long long first) const;

private:
    double sampleAt(long long n) const;

    double rootHz;
    long long totalSamples;
    int sampleRate;
    long long noteSamples;
};

// A steady 440 Hz sine of `amplitude` (0 to 1), for clips whose loudness a test measures.
void fillTone(double amplitude, std::int16_t* samples, int count, long long first, int sampleRate);

} // namespace makeclips
