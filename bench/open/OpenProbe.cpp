// open-probe: how long the player component takes from Open to the first picture on
// screen (Open paints it before returning when the display is visible), and how long
// Close takes, over many opens of the given clips in a real window. Run by bench/open/run
// under Xvfb; prints `name: value unit` lines.
//
//   open-probe ROUNDS CLIP...

#include "MediaPlayer.h"
#include "Panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: open-probe ROUNDS CLIP...\n");
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    QWidget window;
    window.resize(720, 660);
    auto* panel = new TPanel(&window);
    panel->setObjectName(QStringLiteral("ShowPanel"));
    panel->setGeometry(8, 16, 700, 628);
    auto* player = new TMediaPlayer(&window);
    player->setDisplay(QStringLiteral("ShowPanel"));
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 5000 &&
           !(window.windowHandle() && window.windowHandle()->isExposed()))
        app.processEvents(QEventLoop::AllEvents, 20);
    while (settle.elapsed() < 300)
        app.processEvents(QEventLoop::AllEvents, 20);

    std::vector<double> openMs;
    std::vector<double> closeMs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 2; i < argc; ++i) {
            player->setFileName(argv[i]);
            timer.start();
            player->Open();
            openMs.push_back(timer.nsecsElapsed() / 1e6);
            player->Play();
            app.processEvents(); // a frame or so of playing, as the program would
            timer.start();
            player->Close();
            closeMs.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("opens: %zu opens\n", openMs.size());
    std::printf("open_to_first_frame_median: %.2f ms\n", percentile(openMs, 0.5));
    std::printf("open_to_first_frame_p90: %.2f ms\n", percentile(openMs, 0.9));
    std::printf("open_to_first_frame_max: %.2f ms\n", percentile(openMs, 1.0));
    std::printf("close_median: %.2f ms\n", percentile(closeMs, 0.5));
    std::printf("close_max: %.2f ms\n", percentile(closeMs, 1.0));
    return 0;
}
