#pragma once
// A sound server of the tests' own: PulseAudio with one null sink, started as the user
// running the tests (root on CI) in a private runtime folder, reached through
// PULSE_SERVER and XDG_RUNTIME_DIR set for this process, and stopped at the end. What
// the players send to it can be recorded from the null sink's monitor (parec) and
// measured (sox), and the server can be killed, restarted or frozen, as a kiosk's may be.
//
// With CI set, a missing server program is a failure, not a reason to skip.

#include <QString>

#include <optional>
#include <string>
#include <sys/types.h>

namespace soundtest {

class SoundServer {
public:
    SoundServer();
    ~SoundServer();

    // Starts the server (again, on the same socket); false with `why` when it cannot.
    bool start(std::string& why);
    void kill();   // SIGKILL: gone at once, as a crash
    void freeze(); // SIGSTOP: there, but answering nothing
    void thaw();
    bool running() const { return pid > 0; }
    const QString& runtimeDir() const { return dir; }

    // The process-wide server the sound tests share (started on first use).
    static SoundServer& shared();

private:
    bool answers() const;
    QString dir;
    pid_t pid = -1;
    pid_t keeper = -1; // a silent stream that keeps the null sink awake
};

// Records what the null sink plays for `milliseconds` of the server's time (so many bytes
// from its monitor) while the event loop runs, and
// gives sox's RMS amplitude of the recording (0 silent, about 0.7 for a full-scale sine).
// Nothing when recording or measuring failed (`why` says what).
std::optional<double> recordRms(int milliseconds, std::string& why);

// How many streams the server plays into the null sink now, besides the one that keeps it
// awake. Asked of the server: a stream it no longer counts can no longer be heard.
// Nothing when it could not be asked.
std::optional<int> streamsPlaying();

// Whether the tests must fail rather than skip when a tool is missing.
bool inCi();

} // namespace soundtest

// In a test: the shared server is up, or the test fails (CI) or skips (elsewhere).
#define REQUIRE_SOUND_SERVER()                                                                     \
    do {                                                                                           \
        std::string why_;                                                                          \
        if (!::soundtest::SoundServer::shared().start(why_)) {                                     \
            if (::soundtest::inCi())                                                               \
                FAIL() << why_;                                                                    \
            GTEST_SKIP() << why_;                                                                  \
        }                                                                                          \
    } while (false)
