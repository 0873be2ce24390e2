// avsync-probe: how far picture and sound drift apart. A clip flashes white for one frame
// every second with a click in its sound at the same clip time; while it plays through the
// player (on the sound device's clock), the null sink's monitor is recorded with parec and
// each flash's presentation time is logged. Each click's time follows from the recording
// (the monitor runs on the system clock; the recording's start is found from when its
// bytes arrive, earliest estimate kept). Prints `name: value unit` lines.
//
// With `open`, it measures instead what a click costs the GUI thread: the time Open and
// Play take (the first picture is up when Open returns) and the time until the picture
// moves on, median over ROUNDS clicks; bench/avsync/run does this with the server
// answering and with it stopped (SIGSTOP).
//
//   avsync-probe SECONDS          (run by bench/avsync/run on a sound server of its own)
//   avsync-probe open ROUNDS

#include "ClipWriter.h"
#include "Engine.h"
#include "MediaPlayer.h"
#include "Panel.h"
#include "Playback.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kFps = 15;
constexpr int kRecordRate = 48000;
constexpr int kClickSamples = 44; // 2 ms at 22050 Hz

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool clickMode = argc > 1 && std::string(argv[1]) == "open";
    const int rounds = clickMode && argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const int seconds = clickMode ? 5 : (argc > 1 ? std::max(5, std::atoi(argv[1])) : 60);
    QTemporaryDir scratch;
    const std::string clip = (scratch.path() + QStringLiteral("/avsync.avi")).toStdString();

    clipwriter::ClipSettings settings{
        .width = 160, .height = 120, .fpsNum = kFps, .frames = seconds * kFps};
    settings.draw = [](QImage& frame, int index) {
        if (index % kFps == kFps / 2)
            frame.fill(Qt::white);
    };
    settings.sound = [](std::int16_t* samples, int count, long long first) {
        for (int i = 0; i < count; ++i) {
            const long long n = first + i;
            // The clip time of the flash frames, in samples.
            const long long second = n / clipwriter::kAudioSampleRate;
            const long long flash = second * clipwriter::kAudioSampleRate +
                                    (kFps / 2) * clipwriter::kAudioSampleRate / kFps;
            const long long d = n - flash;
            samples[i] = (d >= 0 && d < kClickSamples) ? ((d % 2) ? -30000 : 30000) : 0;
        }
    };
    clipwriter::writeClip(clip, settings);
    media::engine::loadLibraries();

    QWidget form;
    form.resize(200, 160);
    auto* panel = new TPanel(&form);
    panel->setObjectName(QStringLiteral("ShowPanel"));
    panel->setGeometry(10, 10, 180, 140);
    auto* player = new TMediaPlayer(&form);
    player->setDisplay(QStringLiteral("ShowPanel"));
    form.show();

    if (clickMode) {
        std::vector<double> call;
        std::vector<double> moving;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer click;
            click.start();
            player->setFileName(clip);
            player->Open();
            player->Play();
            call.push_back(click.nsecsElapsed() / 1e6);
            while (player->Position().value_or(0) < 1 && click.elapsed() < 10000)
                app.processEvents(QEventLoop::AllEvents, 1);
            moving.push_back(click.nsecsElapsed() / 1e6);
            player->Close();
        }
        const char* server = std::getenv("AVSYNC_SERVER");
        std::printf("click_open_and_play_%s: %.1f ms (median of %d)\n", server ? server : "server",
                    median(call), rounds);
        std::printf("click_to_moving_picture_%s: %.1f ms (median of %d)\n",
                    server ? server : "server", median(moving), rounds);
        return 0;
    }

    QElapsedTimer wall;
    wall.start();
    // The recording: bytes and the wall time each batch arrived.
    QProcess parec;
    QByteArray recorded;
    double recordingStart = std::numeric_limits<double>::max();
    QObject::connect(&parec, &QProcess::readyReadStandardOutput, [&] {
        recorded += parec.readAllStandardOutput();
        const double now = wall.nsecsElapsed() / 1e9;
        recordingStart = std::min(recordingStart, now - double(recorded.size() / 2) / kRecordRate);
    });
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("--device=vestora_null.monitor"), QStringLiteral("--raw"),
                 QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                 QStringLiteral("--rate=48000"), QStringLiteral("--latency-msec=5")});
    if (!parec.waitForStarted(5000)) {
        std::printf("avsync: parec did not start\n");
        return 0;
    }
    QElapsedTimer settle;
    settle.start();
    while (recorded.isEmpty() && settle.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 5);

    player->setFileName(clip);
    player->Open();
    player->Play();
    std::vector<double> flashes; // wall time each flash frame was first up
    std::int64_t last = -1;
    bool onDevice = false;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::int64_t now = player->Position().value_or(-1);
        if (now != last && now >= 0 && now % kFps == kFps / 2)
            flashes.push_back(wall.nsecsElapsed() / 1e9);
        last = now;
        onDevice = onDevice || player->engine().soundOnDevice();
        if (player->engine().atEnd())
            app.quit();
    });
    poll.start();
    app.exec();
    parec.terminate();
    parec.waitForFinished(3000);
    recorded += parec.readAllStandardOutput();

    // Clicks: the first loud sample after a quiet stretch.
    std::vector<double> clicks;
    const auto* samples = reinterpret_cast<const std::int16_t*>(recorded.constData());
    const std::size_t count = static_cast<std::size_t>(recorded.size() / 2);
    std::size_t quietSince = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::abs(samples[i]) > 8000) {
            if (i - quietSince > kRecordRate / 10)
                clicks.push_back(recordingStart + double(i) / kRecordRate);
            quietSince = i;
        }
    }
    std::vector<double> offsets;
    for (double flash : flashes) {
        double best = 1e9;
        for (double click : clicks)
            if (std::abs(click - flash) < std::abs(best))
                best = click - flash;
        if (std::abs(best) < 0.5)
            offsets.push_back(best * 1000.0);
    }
    double worst = 0.0;
    for (double o : offsets)
        worst = std::abs(o) > std::abs(worst) ? o : worst;
    std::printf("avsync_clip: %d s\n", seconds);
    std::printf("avsync_sound_on_device: %s\n", onDevice ? "yes" : "no");
    std::printf("avsync_flashes_matched: %zu of %zu\n", offsets.size(), flashes.size());
    std::printf("avsync_median_offset: %.1f ms (sound after picture when positive)\n",
                median(offsets));
    std::printf("avsync_worst_offset: %.1f ms\n", worst);
    return 0;
}
