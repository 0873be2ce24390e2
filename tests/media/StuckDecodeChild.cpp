// The child process of StuckDecodeTest: a program that plays a clip whose decode thread is
// stuck (held by the engine's test seam, heeding no stop, as one inside a library does),
// closes it and ends as the program ends, through its application object.
// Usage: stuck-decode-child CLIP STATUS. Prints "closed, N left running" once the close has
// returned; the process must then end at once with STATUS.

#include "Application.h"
#include "DecodeThread.h"
#include "Engine.h"
#include "Playback.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stuck-decode-child CLIP STATUS\n");
        return 2;
    }
    TApplication application(argc, argv);
    application.Initialize();
    media::engine::setStuckExitStatus(std::atoi(argv[2]));
    QWidget parent;
    parent.resize(322, 242);
    {
        media::engine::Playback playback;
        media::engine::holdDecodeThreadsForTests(true);
        playback.open(argv[1], &parent);
        playback.play();
        while (media::engine::decodeThreadsHeldForTests() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } // closed here
    std::printf("closed, %d left running\n", media::engine::decodeThreadsLeftRunning());
    std::fflush(stdout);
    return 0;
}
