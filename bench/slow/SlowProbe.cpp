// slow-probe: the window's display panel (700x628, where Main.ui has it) playing one clip
// through the player component, with its sound on the sound device, for bench/slow/run.
//
//   slow-probe CLIP START_FILE
//
// Once the window is up it prints where the picture is drawn, in the screen's pixels
// (`surface: X Y WIDTH HEIGHT`), and plays once START_FILE exists, so that the recording
// has begun by then. At the end it prints `name: value unit` lines: the wall time from
// Play to the end, the frame count, and what the engine left out to keep up.

#include "MediaPlayer.h"
#include "Panel.h"
#include "Playback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: slow-probe CLIP START_FILE\n");
        return 2;
    }
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 716, 660);
    auto* panel = new TPanel(&window);
    panel->setObjectName("ShowPanel");
    panel->setGeometry(8, 16, 700, 628);
    auto* player = new TMediaPlayer(&window);
    player->setDisplay("ShowPanel");
    player->setFileName(argv[1]);
    window.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 10000 &&
           !(window.windowHandle() && window.windowHandle()->isExposed()))
        app.processEvents(QEventLoop::AllEvents, 20);
    player->Open();
    media::engine::Playback& engine = player->engine();
    QWidget* surface = engine.surface();
    const double ratio = surface->devicePixelRatioF();
    const QPoint at = surface->mapToGlobal(QPoint(0, 0));
    std::printf("surface: %d %d %d %d\n", qRound(at.x() * ratio), qRound(at.y() * ratio),
                qRound(surface->width() * ratio), qRound(surface->height() * ratio));
    std::fflush(stdout);
    while (!QFileInfo::exists(QString::fromLocal8Bit(argv[2])))
        app.processEvents(QEventLoop::AllEvents, 20);

    QElapsedTimer wall;
    wall.start();
    QObject::connect(&engine, &media::engine::Playback::finished, &app, &QApplication::quit);
    player->Play();
    QTimer trace;
    QObject::connect(&trace, &QTimer::timeout, [&] {
        if (std::getenv("SLOW_TRACE")) // the position as the clock runs, for a recording's check
            std::fprintf(stderr, "trace %.2f position %lld device %d\n", wall.elapsed() / 1000.0,
                         static_cast<long long>(engine.position().value_or(-1)),
                         engine.soundOnDevice() ? 1 : 0);
    });
    trace.start(100);
    app.exec();
    const media::engine::Playback::DecoderSkipping skipping = engine.decoderSkipping();
    std::printf("vestora_wall: %.2f s\n", wall.elapsed() / 1000.0);
    std::printf("vestora_frames: %lld frames\n",
                static_cast<long long>(player->Position().value_or(-1)));
    std::printf("vestora_dropped: %lld pictures\n", static_cast<long long>(engine.droppedFrames()));
    std::printf("vestora_not_converted: %lld pictures\n",
                static_cast<long long>(engine.overtakenPictures()));
    std::printf("vestora_packets_unreferenced_left_out: %lld packets\n",
                static_cast<long long>(skipping.unreferencedOnly));
    std::printf("vestora_packets_key_only: %lld packets\n",
                static_cast<long long>(skipping.keyOnly));
    return 0;
}
