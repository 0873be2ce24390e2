#pragma once
// AudioSink: the sound device, reached only from the audio thread, one process-wide
// thread with its own event loop that every player's sink lives on. Everything that
// talks to the sound server (finding the default output, setting up Qt Multimedia's
// QAudioSink, starting, stopping) happens there, so a sound server that is slow, stopped
// or gone never holds up a click: the GUI thread only posts requests and reads the last
// DeviceReading, which the audio thread samples every few milliseconds.
//
// A session is one QAudioSink pulling from the AudioBuffer: it starts at the clip time the
// clock has reached by the time the device is up, and ends (its sink stopped, which drops
// whatever the server still holds for it) when the clip is paused, not to be heard, or
// closed. A device that fails (an error, its stream stopped, or held idle or suspended)
// ends its session and reports Failed; the next play() tries the device again (a sound
// server that came back), on a fresh session.
//
// The QAudioSink a session plays on is never deleted: the sound server's thread may call
// into it at any time after it stopped. Stopped, it goes back to a pool of the process and
// plays the next session with its device and format.
//
// Threads: the public members are the GUI thread's; they never wait on the audio thread.
// They post requests that the audio thread carries out in order, on a worker of its own
// that it makes and deletes; the reading is guarded by a mutex held only to copy it. The
// pool is the audio thread's; its counts may be read on any thread.

#include "AudioClock.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace media::engine {

class AudioBuffer;
struct AudioFormat;

// Seconds of the steady clock shared by the GUI and audio threads.
double steadySeconds();

// The program's end waits for the audio thread a short while only, and not at all while
// it is stuck in a call to a sound server that stopped answering: the process then ends
// at once, with this status (0 unless told otherwise), instead of being held up.
void setExitStatus(int status);

// Sinks made so far, each kept for the life of the process, and sinks playing a session
// now: with none playing, every sink is stopped and back in the pool.
int soundSinksKept();
int soundSinksPlaying();

// Test seam: the sink that started last, and a call into it as the sound side makes one,
// at any time after: on the audio thread, a pull from what the sink reads and a look at its
// state and position; `done` is then told there the bytes the pull gave (none once the
// sink's session has ended). Null before any sink has started.
using SoundSinkHandle = const void*;
SoundSinkHandle lastStartedSoundSinkForTests();
void callSoundSinkLateForTests(SoundSinkHandle sink, std::function<void(long long)> done);

class AudioSink {
public:
    AudioSink(std::shared_ptr<AudioBuffer> buffer, const AudioFormat& format);
    // Ends the session without waiting for it.
    ~AudioSink();

    // A device plays the buffer from clip time `clipSeconds` as of steady time
    // `steadyAt`, moving on with the steady clock until the device is up.
    void play(double clipSeconds, double steadyAt);
    void stop();
    // The device's reading for the last play(): None until the audio thread has carried it
    // out, so nothing of a session before it is read as this one's.
    DeviceReading reading() const;
    // The audio thread has carried out the last play() (or none was asked): a device that
    // stopped answering may hold it up for as long as it does.
    bool answered() const;

    AudioSink(const AudioSink&) = delete;
    AudioSink& operator=(const AudioSink&) = delete;

    // The device's buffer: how much sound the server holds for a sink, at most. Enough to
    // ride out the stretches in which a small machine gives the program no time at all (a
    // CPU quota of a fifth of a core stops every thread for 80 ms of each 100 once it is
    // spent): with a tenth of a second there, the server ran dry in every such stretch.
    static constexpr double kDeviceBufferSeconds = 0.4;

    struct Shared;

private:
    std::shared_ptr<Shared> shared; // with this sink's worker on the audio thread
    std::uint64_t plays = 0;        // play() calls so far
};

} // namespace media::engine
