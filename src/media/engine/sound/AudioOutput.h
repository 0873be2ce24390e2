#pragma once
// AudioOutput: a clip's sound on its way to the sound device, and the clock that goes
// with it (AudioClock: the device's time, smoothed by the steady clock, or the steady
// clock alone while no device plays). The device itself is an AudioSink on the audio
// thread; nothing here waits on the sound server, so opening, playing, hiding and closing
// a clip never stall the window, whatever state the server is in.
//
// Whether it is heard: its player says whether it wants it heard (its picture is seen,
// it is not muted) and whether it leads (AudioFocus decides between players). While it
// is not heard, or paused, no device plays it: the sound server's sink is stopped (what
// the server held is dropped, not played out) and the clock runs on the steady clock,
// so the clip goes on exactly as it would with sound. Heard again, a new sink starts
// from the clip time reached. If the device fails or stalls, the clip goes on by the
// steady clock, silent, and a new sink is tried every quarter of a second (each once the audio
// thread has carried out the one before: a server that stopped answering holds that up),
// so a sound server that answers again is heard again, in step with the pictures. The
// kiosk's log has one line when the output is lost and one when it is back.
//
// Threads: everything here is the GUI thread's, except buffer(), which the decode thread
// writes to (AudioBuffer guards itself).

#include "AudioBuffer.h"
#include "AudioClock.h"
#include "AudioFocus.h"
#include "AudioFormat.h"
#include "AudioSink.h"
#include "Clock.h"

#include <memory>

namespace media::engine {

class AudioOutput : public Clock {
public:
    // An output in the one format every clip is resampled to; the device is found later,
    // on the audio thread, when the clip first plays.
    static std::shared_ptr<AudioOutput> open();
    ~AudioOutput() override;

    AudioFormat format() const { return outputFormat; }
    AudioBuffer& buffer() { return *samples; }
    // The same buffer, for a decoder that may outlive this output.
    std::shared_ptr<AudioBuffer> sharedBuffer() const { return samples; }

    void start(); // starts or resumes
    void pause();
    void stop(); // for good: the decoder's writes fail from now on

    void setWanted(bool wanted);
    void setLeading(bool leading);
    Voice voice() const { return {wanted, clock.running(), leading}; }
    // AudioFocus's verdict.
    void setHeard(bool heard);
    bool heard() const { return isHeard; }
    // The clock follows a sound device that is playing this clip now.
    bool followsDevice() const;

    double seconds() const override;

    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

private:
    AudioOutput();
    // Starts or ends the device's session to match what is wanted.
    void updateSession() const;
    // A device should play this clip now, were it not lost.
    bool deviceWanted() const;

    AudioFormat outputFormat;
    std::shared_ptr<AudioBuffer> samples;
    std::unique_ptr<AudioSink> sink;
    bool wanted = true;
    bool leading = false;
    bool isHeard = false;
    bool stopped = false;
    // Reading the clock is what moves it (and notices a lost device).
    mutable AudioClock clock;
    mutable bool session = false;
    mutable double lastTry = 0.0; // steady time a device was last asked to play
};

} // namespace media::engine
