#pragma once
// Whether FFmpeg is loaded yet, for code outside the decoding library (see Ffmpeg.h for
// why it is loaded late); the rest of the program asks through the core's Engine.h. For the GUI
// thread: nothing here waits, but loadFfmpeg().

#include <QObject>

#include <functional>

namespace media::engine {

// True once the libraries are loaded.
bool ffmpegReady();
// Runs `then` on the GUI thread once the libraries are loaded: at once if they are,
// otherwise after a load on a thread of its own, started by the first such call. A failed
// load runs `then` too, and the open it tries throws the reason. Nothing runs if
// `receiver` is gone by then. Calls made while that load is under way run in the order made.
void whenFfmpegReady(QObject* receiver, std::function<void()> then);
// Loads the libraries now, waiting for a load under way. Throws Exception on failure.
void loadFfmpeg();

// Test seam: a file name asked for instead of libavutil's, so that a test sees a load
// fail as on a machine without FFmpeg; null for the real one. Set it before any load.
void setFfmpegUtilLibraryForTests(const char* soname);

} // namespace media::engine
