#pragma once
// What the media tests share: a stage (a form holding the display panel "ShowPanel" and
// the player as siblings, the way the window holds them), a hand-driven clock, clips
// written by our own clip writer into a scratch folder (each written once per run), the
// real clips of the shared folder, and counters of the process's threads, descriptors
// and memory.

#include "ClipWriter.h"
#include "Clock.h"
#include "MediaPlayer.h"
#include "Panel.h"
#include "Playback.h"

#include <QByteArray>
#include <QTemporaryFile>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mediatest {

struct Stage {
    explicit Stage(QSize panelSize = {322, 242});

    QWidget form;
    TPanel* panel = nullptr;
    TMediaPlayer* player = nullptr;
    std::shared_ptr<media::engine::ManualClock> clock;

    // Advances the clock far past any clip and waits for the player to come to rest;
    // the final position, or nothing if it did not come to rest within `timeoutMs`.
    std::optional<std::int64_t> playToRest(int timeoutMs = 20000);
    // Sets the clock to the start of frame `index` at `fps` (= num / den).
    void clockToFrame(std::int64_t index, int fpsNum, int fpsDen);
};

// The scratch folder of this run (removed at exit).
const std::string& scratchDir();
// A clip written by the clip writer as `name` in the scratch folder, once per run.
std::string makeClip(const std::string& name, const clipwriter::ClipSettings& settings);
// A file of the scratch folder holding `bytes`.
std::string writeFile(const std::string& name, const QByteArray& bytes);
QByteArray readFile(const std::string& path);

// A real clip of the shared folder, or "" when the folder is not there.
std::string realClip(const std::string& fileName);

int threadCount();
int descriptorCount();
long residentKiB();

// Polls `condition` while running the event loop, up to `timeoutMs`.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// The test-pattern index shown by the player's video surface right now (-1: none).
int shownPatternIndex(TMediaPlayer& player);

// What the process writes on standard error while it lives (the kiosk's log).
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    std::string text();

private:
    void restore();
    QTemporaryFile file;
    int saved = -1;
};

} // namespace mediatest
