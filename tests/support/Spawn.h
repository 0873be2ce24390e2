#pragma once
// Programs the tests start (a sound server's tools, ffmpeg), started with posix_spawn, never
// with QProcess. Qt 6.4's QProcess starts its child with a vfork-style clone that runs in the
// parent's memory, and GCC 12's ThreadSanitizer counts the interceptors that child enters
// against the parent's thread without counting them out again: after a few starts the
// thread's locks are invisible to it, and it reports races that are none while missing any
// that are. glibc's posix_spawn runs nothing intercepted in the child.
//
// A Child is signalled and waited for only while it is this process's own, unreaped child:
// its number is never used once it has been reaped.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct Finished {
    int exitCode = -1;  // -1 when it ended by a signal
    std::string output; // its standard output and error, merged
};

// Runs `argv` (looked up on PATH) to its end; nothing when it could not start or did not end
// within `timeoutMs` (it is killed then).
std::optional<Finished> runToEnd(const std::vector<std::string>& argv, int timeoutMs);

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child(); // killed and reaped if still running

    // Starts `argv` (looked up on PATH) with its standard output and error going to
    // `outputPath` (created or emptied), or to /dev/null when empty. False when it could not.
    bool start(const std::vector<std::string>& argv, const std::string& outputPath = {});
    // Whether it has not been reaped yet (reaps it if it has ended).
    bool running();
    // Sends `signal` while it is still ours; waits at most `timeoutMs` for it to end. True
    // once it has ended and been reaped.
    bool stop(int signal, int timeoutMs);
    // Exit code once ended (-1 by a signal, or still running).
    int exitCode() const { return code; }

private:
    bool reap(bool block);
    pid_t pid = -1;
    int code = -1;
};

} // namespace testsupport
