// Vestora run as main() runs it, driven through a scripted visit by clicks at the click
// areas, with the moments that matter timed where they happen:
//   click -> the clip's first frame painted in the panel, and how long after the click's
//   handler returned that paint came (0 when the handler itself painted it, as it should),
//   clip at rest (its last frame's time has passed) -> the selection picture painted,
//   Close -> (the launcher times the process's end);
// and, while the panel's clip plays (first frame to rest), how often each widget is
// painted: only the panel's picture should be, once a frame, and the side pane's while its
// own clip moves; at Close, the process's peak resident memory.
// Prints "name: value unit" lines; the launcher (bench/visit/run) takes medians.

#include "Main.h"
#include "MediaPlayer.h"
#include "Playback.h"
#include "ProcStatus.h"
#include "Program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

class VisitDriver : public QObject {
public:
    explicit VisitDriver(TForm1* form)
        : QObject(form)
        , form(form) {
        clock.start();
        // Application-wide: the clip's surface is made, and painted, inside the click's
        // handler, before the driver could reach it.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form && event->type() == QEvent::UpdateRequest && !started) {
            started = true;
            QTimer::singleShot(500, this, [this] { nextStep(); });
        }
        if (event->type() == QEvent::Paint) {
            if (playingSince >= 0)
                ++paints[paintedName(watched)];
            if (awaitingFirstFrame && isPanelSurface(watched)) {
                awaitingFirstFrame = false;
                firstFrameAt = clock.nsecsElapsed();
                playingSince = firstFrameAt;
                if (handled)
                    reportFirstFrame();
            } else if (awaitingSelection && watched == selection) {
                awaitingSelection = false;
                std::printf("rest_to_selection_painted_ms: %.2f\n", msSince(restAt));
                QTimer::singleShot(300, this, [this] { nextStep(); });
            }
        }
        return false;
    }

private:
    bool isPanelSurface(QObject* watched) const {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->objectName() == QLatin1String("videoSurface") &&
               widget->parentWidget() == child("ShowPanel");
    }

    // A widget as the paint counts name it: its object name (or class), and for the video
    // its display's, which tells the panel's from the pane's.
    static std::string paintedName(QObject* watched) {
        QString name = watched->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(watched->metaObject()->className());
        if (name == QLatin1String("videoSurface") && watched->parent())
            name += QLatin1Char('_') + watched->parent()->objectName();
        return name.toStdString();
    }

    void endPlayingSpan() {
        if (playingSince < 0)
            return;
        playingNs += clock.nsecsElapsed() - playingSince;
        playingSince = -1;
    }

    void reportPaintsAndMemory() {
        endPlayingSpan();
        const double seconds = playingNs / 1e9;
        std::printf("playing_seconds: %.2f s\n", seconds);
        for (const auto& [name, count] : paints)
            std::printf("paints_per_second_%s: %.2f /s\n", name.c_str(), count / seconds);
        reportMemoryByKind();
        std::printf("peak_memory: %.1f MiB\n", bench::peakResidentMiB());
    }

    // Where resident memory is, just before Close: shared libraries (the ten largest
    // apart), the heap, anonymous mappings (malloc's other arenas and large blocks, where
    // pictures and FFmpeg's buffers live; thread stacks) and other files (fonts, caches).
    static void reportMemoryByKind() {
        std::ifstream smaps("/proc/self/smaps");
        std::map<std::string, double> kinds;
        std::map<std::string, double> libraries;
        std::string line;
        std::string kind;
        std::string library;
        while (std::getline(smaps, line)) {
            if (line.rfind("Rss:", 0) == 0) {
                const double mib = std::stod(line.substr(4)) / 1024.0;
                kinds[kind] += mib;
                if (!library.empty())
                    libraries[library] += mib;
                continue;
            }
            // A mapping's first line: address range, permissions, offset, device, inode, path.
            if (line.empty() || !std::isxdigit(static_cast<unsigned char>(line[0])) ||
                line.find('-') == std::string::npos || line.find(':') < line.find(' '))
                continue;
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, path;
            fields >> range >> perms >> offset >> device >> inode;
            std::getline(fields >> std::ws, path);
            library.clear();
            if (path.empty())
                kind = "anonymous";
            else if (path == "[heap]")
                kind = "heap";
            else if (path.find(".so") != std::string::npos) {
                kind = "libraries";
                library = path.substr(path.rfind('/') + 1);
            } else if (path.front() == '[')
                kind = "anonymous"; // stacks and the kernel's pages
            else
                kind = "files";
        }
        for (const auto& [name, mib] : kinds)
            std::printf("memory_%s: %.1f MiB\n", name.c_str(), mib);
        std::vector<std::pair<double, std::string>> largest;
        for (const auto& [name, mib] : libraries)
            largest.emplace_back(mib, name);
        std::sort(largest.rbegin(), largest.rend());
        for (std::size_t i = 0; i < std::min<std::size_t>(10, largest.size()); ++i)
            std::printf("memory_library_%s: %.1f MiB\n", largest[i].second.c_str(),
                        largest[i].first);
    }

    double msSince(qint64 ns) const { return (clock.nsecsElapsed() - ns) / 1e6; }

    QWidget* child(const char* name) const { return form->findChild<QWidget*>(name); }

    void clickOn(const char* name) {
        QWidget* w = child(name);
        const QPoint at = w->mapTo(form, w->rect().center());
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Clicks a click area that starts a clip; the selection of `language` comes back.
    void playFrom(const char* spot, const char* selectionName) {
        selection = child(selectionName);
        auto* player = form->findChild<TMediaPlayer*>("MediaPlayer1");
        awaitingFirstFrame = true;
        handled = false;
        clickAt = clock.nsecsElapsed();
        clickOn(spot);
        // The click is delivered synchronously: its handler has run by now, and may have
        // painted the first frame already.
        handledAt = clock.nsecsElapsed();
        handled = true;
        std::printf("click_handling_ms: %.2f\n", msSince(clickAt));
        if (!awaitingFirstFrame)
            reportFirstFrame();
        if (!watchingRest) { // the player keeps one engine from open to open
            watchingRest = true;
            connect(&player->engine(), &media::engine::Playback::finished, this, [this] {
                restAt = clock.nsecsElapsed();
                endPlayingSpan();
            });
        }
    }

    void reportFirstFrame() {
        std::printf("click_to_first_frame_ms: %.2f\n", (firstFrameAt - clickAt) / 1e6);
        std::printf("handled_to_first_frame_ms: %.2f\n",
                    std::max<qint64>(0, firstFrameAt - handledAt) / 1e6);
        QTimer::singleShot(0, this, [this] { awaitEnd(); });
    }

    void awaitEnd() { awaitingSelection = true; }

    void nextStep() {
        if (step < script.size()) {
            script[step++]();
            return;
        }
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        reportPaintsAndMemory();
        std::printf("close_clicked_ns: %lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        clickOn("close");
    }

    TForm1* form;
    QElapsedTimer clock;
    bool started = false;
    bool awaitingFirstFrame = false;
    bool awaitingSelection = false;
    bool watchingRest = false;
    qint64 clickAt = 0;
    qint64 handledAt = 0;
    qint64 firstFrameAt = 0;
    bool handled = false;
    qint64 restAt = 0;
    qint64 playingSince = -1; // while the panel's clip plays
    qint64 playingNs = 0;
    std::map<std::string, int> paints;
    QWidget* selection = nullptr;
    size_t step = 0;
    std::vector<std::function<void()>> script{
        [this] { playFrom("b_korean", "SelectImage"); },
        [this] { playFrom("womanImage", "SelectImage"); },
        [this] { playFrom("childbabyImage1", "SelectImage"); },
        [this] {
            clickOn("back");
            clickOn("back");
            QTimer::singleShot(300, this, [this] { nextStep(); });
        },
        [this] { playFrom("b_english", "SelectImage_eng"); },
        [this] { playFrom("manImage_eng", "SelectImage_eng"); },
        [this] { playFrom("childbabyImage_eng", "SelectImage_eng"); },
    };
};

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TForm1::constructionProbe = [](TForm1* form) { new VisitDriver(form); };
    return runProgram(argc, argv);
}
