#include "Engine.h"

#include "AudioSink.h"
#include "FfmpegLoader.h"

namespace media::engine {

bool librariesReady() {
    return ffmpegReady();
}

void whenLibrariesReady(QObject* receiver, std::function<void()> then) {
    whenFfmpegReady(receiver, std::move(then));
}

void loadLibraries() {
    loadFfmpeg();
}

void setStuckSoundExitStatus(int status) {
    setExitStatus(status);
}

} // namespace media::engine
