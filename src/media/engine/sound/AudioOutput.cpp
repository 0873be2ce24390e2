#include "AudioOutput.h"

#include "KioskLog.h"

namespace media::engine {

namespace {
// What every clip's sound is resampled to: the sound server converts it to whatever its
// device takes. Fixed, so an open never has to ask the server.
constexpr int kRate = 48000;
constexpr int kChannels = 2;

// How often a lost device is tried again while a clip wants to be heard.
constexpr double kRetrySeconds = 0.25;

// What the kiosk's log last said of the sound output, for the whole process (every
// output lives on the GUI thread): one line for each change, whichever clip saw it.
enum class Told { Nothing, Lost, Back };
Told told = Told::Nothing;

void tellLost() {
    if (told == Told::Lost)
        return;
    platform::kioskLog(
        told == Told::Nothing
            ? QStringLiteral("sound: no sound output answers; clips play silently")
            : QStringLiteral("sound: the output stopped answering; clips play on silently"));
    told = Told::Lost;
}

void tellPlaying() {
    if (told == Told::Lost)
        platform::kioskLog(QStringLiteral("sound: the output is back"));
    told = Told::Back;
}
} // namespace

std::shared_ptr<AudioOutput> AudioOutput::open() {
    return std::shared_ptr<AudioOutput>(new AudioOutput);
}

AudioOutput::AudioOutput() {
    outputFormat.rate = kRate;
    outputFormat.channels = kChannels;
    outputFormat.sampleFormat = SampleFormat::S16;
    samples = std::make_shared<AudioBuffer>(outputFormat.bytesPerFrame(), kRate, 0);
    sink = std::make_unique<AudioSink>(samples, outputFormat);
    AudioFocus::enter(this);
}

AudioOutput::~AudioOutput() {
    stop();
    AudioFocus::leave(this);
}

void AudioOutput::start() {
    if (stopped || clock.running())
        return;
    clock.start(steadySeconds());
    AudioFocus::update();
    updateSession();
}

void AudioOutput::pause() {
    if (!clock.running())
        return;
    clock.pause(steadySeconds(), sink->reading());
    AudioFocus::update();
    updateSession();
}

void AudioOutput::stop() {
    if (stopped)
        return;
    samples->stop();
    if (clock.running())
        clock.pause(steadySeconds(), sink->reading());
    stopped = true;
    AudioFocus::update();
    updateSession();
}

void AudioOutput::setWanted(bool value) {
    if (wanted == value)
        return;
    wanted = value;
    AudioFocus::update();
}

void AudioOutput::setLeading(bool value) {
    if (leading == value)
        return;
    leading = value;
    AudioFocus::update();
}

void AudioOutput::setHeard(bool value) {
    if (isHeard == value)
        return;
    isHeard = value;
    updateSession();
}

bool AudioOutput::followsDevice() const {
    return clock.followsDevice(); // as of the last reading: asking moves nothing
}

bool AudioOutput::deviceWanted() const {
    return !stopped && isHeard && clock.running();
}

void AudioOutput::updateSession() const {
    const bool want = deviceWanted() && !clock.deviceLost();
    if (want == session)
        return;
    session = want;
    if (want) {
        // Read without the device: what it says now is of the session before this one (a
        // failed one would be given up again at once).
        const double now = steadySeconds();
        sink->play(clock.read(now, DeviceReading{}), now);
        lastTry = now;
    } else {
        sink->stop();
    }
}

double AudioOutput::seconds() const {
    const double now = steadySeconds();
    const double value = clock.read(now, sink->reading());
    if (clock.deviceLost()) {
        if (session) {
            tellLost();
            updateSession(); // a device that stalled or failed is let go; the clip goes on
        } else if (deviceWanted() && sink->answered() && now - lastTry >= kRetrySeconds) {
            clock.rejoin(); // and tried again: its server may answer by now
            updateSession();
        }
    } else if (clock.followsDevice()) {
        tellPlaying();
    } else if (session && !sink->answered() && now - lastTry > AudioClock::kStartSeconds) {
        tellLost(); // a server that does not answer holds the audio thread up in its call
    }
    return value;
}

} // namespace media::engine
