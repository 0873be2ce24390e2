#pragma once
// AudioOutput: the clip's sound played through Qt Multimedia's QAudioSink (pull mode, fed
// from an AudioBuffer), and the clock that goes with it: the device's processed time,
// smoothed between the device's coarse updates by the steady clock. If the device stops
// taking sound while it should be playing (half a second without progress, or an error)
// the clock carries on by the steady clock alone, so a failing device never stalls the
// picture.
//
// Threads: everything here is the GUI thread's (the sink lives there and pulls there),
// except buffer(), which the decode thread writes to (AudioBuffer guards itself).

#include "AudioBuffer.h"
#include "AudioDecoder.h"
#include "Clock.h"

#include <memory>

class QAudioSink;
class QIODevice;

namespace media::engine {

class AudioOutput : public Clock {
public:
    // Null when the system has no audio output (a server without sound, a test run).
    static std::shared_ptr<AudioOutput> open();
    ~AudioOutput() override;

    AudioFormat format() const { return outputFormat; }
    AudioBuffer& buffer() { return *samples; }

    void start(); // starts or resumes pulling sound
    void pause();
    // Stops the device and wakes a decoder waiting for room in the buffer.
    void stop();

    double seconds() const override;

    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

private:
    AudioOutput() = default;

    AudioFormat outputFormat;
    std::unique_ptr<AudioBuffer> samples;
    std::unique_ptr<QIODevice> feed;
    std::unique_ptr<QAudioSink> sink;
    SteadyClock steady;
    bool started = false;
    bool running = false;
    // The smoothed clock; mutable because reading the clock is what updates it.
    mutable double lastDevice = 0.0;
    mutable double lastChange = 0.0; // steady time the device's time last moved
    mutable double lastGiven = 0.0;
    mutable bool failed = false;
    mutable double failedAt = 0.0;
    mutable double failedValue = 0.0;
};

} // namespace media::engine
