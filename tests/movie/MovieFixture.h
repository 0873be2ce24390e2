#pragma once
// What the movie pane's tests share: a stage holding the pane the way the window holds it
// (a TActiveMovie made on a form, then placed at 239x203), a hand-driven clock every
// new movie control plays by, and small clips written once per run into a scratch folder.

#include "AMovie_OCX.h"
#include "ClipWriter.h"
#include "Clock.h"
#include "MovieControl.h"
#include "Playback.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

namespace movietest {

// A clip written by the clip writer as `name` in the scratch folder, once per run.
QString makeClip(const QString& name, const clipwriter::ClipSettings& settings);
// A path in the scratch folder (nothing is made there).
QString scratchPath(const QString& name);

// 64x48 MPEG-4 without sound: quick to write and to decode.
clipwriter::ClipSettings smallClip(int frames, int fpsNum = 15);

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pane's control (the registry made it).
    media::MovieControl& control() const;
    // Moves the clock on by `frames` frames of a clip at `fpsNum` frames per second.
    void advanceFrames(int frames, int fpsNum = 15);
    // Waits until the control's position is `frame` (false after the deadline).
    bool positionReaches(std::int64_t frame, int timeoutMs = 10000);
    // Runs the clock far on and waits for the clip to come to rest; its position then.
    std::optional<std::int64_t> playToRest();
    void showStage();

    std::shared_ptr<media::engine::ManualClock> clock;
    std::unique_ptr<QWidget> form;
    TActiveMovie* pane = nullptr;
    // Most tests are about the control once FFmpeg is in, so SetUp loads it first; the
    // tests of the first moments, before it is, turn this off.
    bool loadFfmpegFirst = true;
};

// Replaces the registry's entries with one factory for the movie control's class id, and
// gives the real ones back when it goes.
class RegistryOverride {
public:
    explicit RegistryOverride(std::function<QWidget*(QWidget*)> factory);
    ~RegistryOverride();
};

} // namespace movietest
