// playback-probe: plays clips in a real window through the player component and reports
// what it cost. Run by bench/playback/run under Xvfb; prints `name: value unit` lines.
//
//   playback-probe one CLIP          one clip in a 700x628 panel, to its end
//   playback-probe two CLIP1 CLIP2   CLIP1 in a 700x628 panel and CLIP2 in a 239x203 pane
//                                    at once, each to its end
//
// CPU is the process's user+system time from Play to the end, divided by the clip's own
// length in seconds; peak memory is the whole process's high-water resident size.

#include "MediaPlayer.h"
#include "Panel.h"
#include "engine/Playback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

struct Stage {
    TPanel* panel;
    TMediaPlayer* player;
};

Stage addStage(QWidget& window, const QString& name, QRect geometry, const std::string& clip) {
    auto* panel = new TPanel(&window);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    auto* player = new TMediaPlayer(&window);
    player->setDisplay(name);
    player->setFileName(clip);
    return {panel, player};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "one" && argc == 3) || (mode == "two" && argc == 4))) {
        std::fprintf(stderr, "usage: playback-probe one CLIP | two CLIP1 CLIP2\n");
        return 2;
    }
    QWidget window;
    window.resize(960, 660);
    std::vector<Stage> stages;
    stages.push_back(addStage(window, "ShowPanel", {8, 16, 700, 628}, argv[2]));
    if (mode == "two")
        stages.push_back(addStage(window, "MoviePane", {716, 16, 239, 203}, argv[3]));
    window.show();
    // Let the window manager map and expose the window, so the first pictures have
    // somewhere to go.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 5000 && !(window.windowHandle() && window.windowHandle()->isExposed()))
        app.processEvents(QEventLoop::AllEvents, 20);
    while (shown.elapsed() < 300)
        app.processEvents(QEventLoop::AllEvents, 20);

    for (Stage& stage : stages)
        stage.player->Open();
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (Stage& stage : stages)
        stage.player->Play();

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (Stage& stage : stages)
            if (!stage.player->engine().atEnd())
                return;
        app.quit();
    });
    poll.start();
    app.exec();
    const double cpu = cpuSeconds() - cpuStart;
    const double wallSeconds = wall.elapsed() / 1000.0;

    media::engine::Playback& first = stages[0].player->engine();
    const double clipSeconds = *first.frameCount() / first.framesPerSecond();
    const char* prefix = mode == "one" ? "vestora" : "vestora_two_clips";
    std::printf("%s_clip_length: %.2f s\n", prefix, clipSeconds);
    std::printf("%s_wall: %.2f s\n", prefix, wallSeconds);
    if (mode == "one")
        std::printf("%s_cpu_per_clip_second: %.3f s/s\n", prefix, cpu / clipSeconds);
    else
        std::printf("%s_cpu_per_second: %.3f s/s\n", prefix, cpu / wallSeconds);
    std::printf("%s_peak_memory: %.1f MiB\n", prefix, peakMiB());
    for (std::size_t i = 0; i < stages.size(); ++i) {
        media::engine::Playback& playback = stages[i].player->engine();
        std::printf("%s_%s_frames: %lld frames\n", prefix,
                    stages[i].panel->objectName().toUtf8().constData(),
                    static_cast<long long>(stages[i].player->Position().value_or(-1)));
        std::printf("%s_%s_dropped: %lld frames\n", prefix,
                    stages[i].panel->objectName().toUtf8().constData(),
                    static_cast<long long>(playback.droppedFrames()));
    }
    return 0;
}
