// Proof that ThreadSanitizer still sees, run in its pass: a race planted on purpose must be
// reported, and the same hand-over under a mutex must not be. Each runs after the main
// thread has started programs the way the sound tests do (Spawn.h), since a way of starting
// programs that throws off the sanitizer's count of its own calls leaves a thread whose
// locks it no longer sees: then the locked hand-over is reported as a race.
//
// Usage: thread-canary race|locked [SPAWNS [qprocess]]. With "qprocess" the programs are
// started with QProcess instead, to see whether Qt's way of starting them still blinds it.

#include "Spawn.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

int shared = 0;
std::mutex guard;

// Two threads write `shared`, neither waiting for the other.
__attribute__((noinline)) void handOver(bool locked, int value) {
    if (locked) {
        const std::lock_guard lock(guard);
        shared = value;
    } else {
        shared = value;
    }
}

bool spawnTrue(bool withQProcess) {
    if (withQProcess) {
        QProcess process;
        process.start(QStringLiteral("true"), {});
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }
    const auto finished = testsupport::runToEnd({"true"}, 10000);
    return finished && finished->exitCode == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "race") != 0 && std::strcmp(argv[1], "locked") != 0)) {
        std::fprintf(stderr, "usage: thread-canary race|locked [SPAWNS [qprocess]]\n");
        return 2;
    }
    const bool locked = std::strcmp(argv[1], "locked") == 0;
    const int spawns = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool withQProcess = argc > 3 && std::strcmp(argv[3], "qprocess") == 0;
    QCoreApplication app(argc, argv);
    for (int i = 0; i < spawns; ++i) {
        if (!spawnTrue(withQProcess)) {
            std::fprintf(stderr, "could not run true\n");
            return 2;
        }
    }
    std::thread other([locked] { handOver(locked, 1); });
    handOver(locked, 2);
    other.join();
    std::printf("%s hand-over done, value %d\n", locked ? "locked" : "unlocked", shared);
    return 0;
}
