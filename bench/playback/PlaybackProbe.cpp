// playback-probe: plays clips in a real window through the player component and reports
// what it cost. Run by bench/playback/run under Xvfb; prints `name: value unit` lines.
//
//   playback-probe one CLIP          one clip in a 700x628 panel, to its end
//   playback-probe pane CLIP         one clip in a 239x203 pane, to its end
//   playback-probe two CLIP1 CLIP2   CLIP1 in a 700x628 panel and CLIP2 in a 239x203 pane
//                                    at once, each to its end
//
// CPU is user+system time from Play to the end, divided by the clip's own length in
// seconds: the whole process's, each of its threads' (GUI, clip-decode, audio, Qt's X or
// Wayland event threads, the rest together), and the display server's (X server or
// compositor) when SERVER_PID names it. Peak memory is
// the whole process's high-water resident size.

#include "MediaPlayer.h"
#include "Panel.h"
#include "Playback.h"
#include "ProcStatus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// User+system seconds of the process or thread whose /proc stat file is `path`, and its name.
std::pair<std::string, double> statCpu(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return {"", 0.0};
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && rest >> field; ++index) {
        if (index == 14)
            utime = std::stod(field);
        if (index == 15)
            stime = std::stod(field);
    }
    return {text.substr(open + 1, close - open - 1), (utime + stime) / sysconf(_SC_CLK_TCK)};
}

struct ThreadCpu {
    std::string kind;
    double seconds = 0;
};

// This process's threads now, by id: their kind and CPU seconds so far.
std::map<std::string, ThreadCpu> threadCpu() {
    std::map<std::string, ThreadCpu> threads;
    const std::string self = std::to_string(getpid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string id = task.path().filename();
        const auto [name, seconds] = statCpu(task.path() / "stat");
        std::string kind = "other";
        if (id == self)
            kind = "gui";
        else if (name == "clip-decode")
            kind = "decode";
        else if (name == "audio")
            kind = "audio";
        else if (name == "QXcbEventQueue")
            kind = "x_events";
        else if (name.starts_with("WaylandEvent"))
            kind = "wayland_events";
        threads[id] = {kind, seconds};
    }
    return threads;
}

double serverCpu() {
    const char* pid = std::getenv("SERVER_PID");
    if (!pid || !*pid)
        return -1;
    return statCpu(std::filesystem::path("/proc") / pid / "stat").second;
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
    if (!(((mode == "one" || mode == "pane") && argc == 3) || (mode == "two" && argc == 4))) {
        std::fprintf(stderr, "usage: playback-probe one CLIP | pane CLIP | two CLIP1 CLIP2\n");
        return 2;
    }
    QWidget window;
    window.resize(960, 660);
    std::vector<Stage> stages;
    if (mode != "pane")
        stages.push_back(addStage(window, "ShowPanel", {8, 16, 700, 628}, argv[2]));
    if (mode != "one")
        stages.push_back(addStage(window, "MoviePane", {716, 16, 239, 203}, argv[argc - 1]));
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
    const auto threadsStart = threadCpu();
    const double xStart = serverCpu();
    QElapsedTimer wall;
    wall.start();
    for (Stage& stage : stages)
        stage.player->Play();

    // Nothing else runs on the GUI thread meanwhile: no polling for the end, no sampling of
    // the threads, which would cost it wake-ups the program itself does not have.
    int playing = static_cast<int>(stages.size());
    for (Stage& stage : stages) {
        QObject::connect(&stage.player->engine(), &media::engine::Playback::finished, &app, [&] {
            if (--playing == 0)
                app.quit();
        });
    }
    app.exec();
    const double cpu = cpuSeconds() - cpuStart;
    const double xCpu = xStart < 0 ? -1 : serverCpu() - xStart;
    const double wallSeconds = wall.elapsed() / 1000.0;

    media::engine::Playback& first = stages[0].player->engine();
    const double clipSeconds = *first.frameCount() / first.framesPerSecond();
    const char* prefix = mode == "one"    ? "vestora"
                         : mode == "pane" ? "vestora_pane_alone"
                                          : "vestora_two_clips";
    std::printf("%s_clip_length: %.2f s\n", prefix, clipSeconds);
    std::printf("%s_wall: %.2f s\n", prefix, wallSeconds);
    std::printf("%s_cpu_per_clip_second: %.3f s/s\n", prefix, cpu / clipSeconds);
    // Threads read at the end; one that ended before (the decode thread stops once it has
    // read to the end) took its figures with it, but the process's total keeps them: what
    // the total has beyond the threads still there is the decode thread's.
    const auto threadsEnd = threadCpu();
    std::map<std::string, double> used{{"decode", 0.0}};
    double live = 0;
    for (const auto& [id, thread] : threadsEnd) {
        const auto start = threadsStart.find(id);
        const double seconds =
            thread.seconds - (start == threadsStart.end() ? 0.0 : start->second.seconds);
        used[thread.kind] += seconds;
        live += seconds;
    }
    used["decode"] += std::max(0.0, cpu - live);
    for (const auto& [kind, seconds] : used)
        std::printf("%s_thread_%s_cpu_per_clip_second: %.3f s/s\n", prefix, kind.c_str(),
                    seconds / clipSeconds);
    if (xCpu >= 0)
        std::printf("%s_server_cpu_per_clip_second: %.3f s/s\n", prefix, xCpu / clipSeconds);
    std::printf("%s_peak_memory: %.1f MiB\n", prefix, bench::peakResidentMiB());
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
