#include "Engine.h"

#include "AudioSink.h"
#include "DecodeThread.h"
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

void setStuckExitStatus(int status) {
    setExitStatus(status);
    setStuckDecodeExitStatus(status);
}

} // namespace media::engine
