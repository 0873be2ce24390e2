// check-clips DIR: tells whether a directory holds a working clip set for Vestora. For each
// clip of the catalogue it reports whether the file exists, opens, and has exactly its end
// mark as frame count: a clip of any other length plays but never brings the selection
// screen back by itself, the commonest mistake when clips are replaced. Exits 0 when every
// clip is right, 1 when one is not, 2 on a usage error.

#include "ClipCatalogue.h"
#include "Clock.h"
#include "Playback.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace {

// Decodes the whole clip as fast as it goes, on a clock that is already past its end.
std::optional<std::int64_t> countFrames(const std::string& path, QWidget& display) {
    auto clock = std::make_shared<media::engine::ManualClock>();
    media::engine::Playback playback(clock);
    playback.open(path, &display);
    playback.play();
    clock->set(1e9);
    QDeadlineTimer deadline(10 * 60 * 1000);
    while (!playback.atEnd() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return playback.atEnd() ? playback.frameCount() : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: check-clips DIR\n"
                             "Checks that DIR holds Vestora's ten clips, each with exactly "
                             "the frame count the program waits for.\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The clip is decoded to the size of this small display: the count is what matters.
    QWidget display;
    display.resize(34, 26);

    const std::string dir = argv[1];
    int problems = 0;
    for (const auto& entry : media::kCatalogue) {
        for (const auto language : media::kLanguages) {
            const std::string_view name = media::clipName(entry.clip, language);
            const int mark = media::endMark(entry.clip, language);
            const std::string path = media::clipPath(dir, entry.clip, language);
            std::printf("%-20s ", std::string(name.substr(1)).c_str());
            std::fflush(stdout);
            if (!QFile::exists(QFile::decodeName(path.c_str()))) {
                std::printf("MISSING (needs %d frames)\n", mark);
                ++problems;
                continue;
            }
            try {
                const auto frames = countFrames(path, display);
                if (!frames) {
                    std::printf("UNREADABLE: did not reach its end\n");
                    ++problems;
                } else if (*frames != mark) {
                    std::printf("WRONG LENGTH: %lld frames, needs exactly %d\n",
                                static_cast<long long>(*frames), mark);
                    ++problems;
                } else {
                    std::printf("ok, %d frames\n", mark);
                }
            } catch (const std::exception& e) {
                std::printf("UNREADABLE: %s\n", e.what());
                ++problems;
            }
        }
    }
    if (problems)
        std::printf("%d of %zu clips need attention.\n", problems,
                    media::kCatalogue.size() * media::kLanguages.size());
    else
        std::printf("All clips are in place.\n");
    return problems ? 1 : 0;
}
