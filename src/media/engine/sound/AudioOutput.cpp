#include "AudioOutput.h"

namespace media::engine {

namespace {
// What every clip's sound is resampled to: the sound server converts it to whatever its
// device takes. Fixed, so an open never has to ask the server.
constexpr int kRate = 48000;
constexpr int kChannels = 2;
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

void AudioOutput::updateSession() const {
    const bool want = !stopped && isHeard && clock.running() && !clock.deviceLost();
    if (want == session)
        return;
    session = want;
    if (want) {
        const double now = steadySeconds();
        sink->play(clock.read(now, sink->reading()), now);
    } else {
        sink->stop();
    }
}

double AudioOutput::seconds() const {
    const double value = clock.read(steadySeconds(), sink->reading());
    if (session && clock.deviceLost())
        updateSession(); // a device that stalled or failed is let go; the clip goes on
    return value;
}

} // namespace media::engine
