#pragma once
// What the engine offers the whole process rather than one clip (Playback.h is the rest of
// its public face). For the GUI thread, but countFrames(); nothing here waits but
// loadLibraries() and countFrames().

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace media::engine {

// The decoding libraries load once the window is up, not with the program.
// True once they are loaded.
bool librariesReady();
// Runs `then` on the GUI thread once they are loaded: at once if they are, otherwise after
// a load on a thread of its own. A failed load runs `then` too, and the open it tries
// throws the reason. Nothing runs if `receiver` is gone by then.
void whenLibrariesReady(QObject* receiver, std::function<void()> then);
// Loads them now, waiting for a load under way. Throws Exception on failure.
void loadLibraries();

// The status the process ends with when a thread stuck inside a library is not waited for
// at the end (0 unless told): the sound thread on a sound server that stopped answering, or
// a clip's decode thread that did not stop when its clip was closed.
void setStuckExitStatus(int status);

// How loud every clip plays, in decibels over its own level (0, the default: as recorded);
// above 0 a limiter holds the peaks under full scale. Takes effect within the device's
// buffer on what is heard now, and holds for every clip after. Any thread.
void setSoundLevel(double decibels);
double soundLevel();

// Decodes the clip at `path` to its end as fast as it goes, on a thread of its own, and
// returns the frame count a player comes to rest at; nothing once `stop` is requested.
// `framesPerSecond`, when given, receives the clip's frame rate.
// Any thread (the libraries must be loaded); touches no widget and no sound device.
// Throws Exception when the clip cannot be opened.
std::optional<std::int64_t> countFrames(const std::string& path, std::stop_token stop = {},
                                        double* framesPerSecond = nullptr);

// The captions a player finds for the clip at `path` in `language` (ISO 639-2), as it finds
// them: a file beside the clip, else a text stream in it. Any thread, as countFrames.
struct CaptionCheck {
    std::string path;          // where they were found ("" for none)
    std::size_t cues = 0;      // how many
    double lastEndSeconds = 0; // when the last one ends, on the clip's clock
    std::string problem;       // why a caption file cannot be used ("" when it can)
};
CaptionCheck checkCaptions(const std::string& path, std::string_view language,
                           std::stop_token stop = {});

} // namespace media::engine
