#include "MovieFixture.h"

#include "ControlRegistry.h"
#include "DecodeThread.h"
#include "Engine.h"
#include "FfmpegLoader.h"
#include "Form.h"
#include "ScratchClips.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QWindow>

namespace {
// A decode thread left behind, still stuck inside a library when a test process ends, ends
// it at once with this status: a failure, whatever its tests said. The sound thread's end
// keeps status 0: the sound tests freeze and kill their server on purpose, and a sanitizer
// on a loaded machine can hold a sound call past the end's short wait.
[[maybe_unused]] const bool stuckDecodingFails = [] {
    media::engine::setStuckDecodeExitStatus(1);
    return true;
}();
} // namespace

namespace movietest {

QString scratchPath(const QString& name) {
    return QFile::decodeName(testsupport::scratchDir().c_str()) + QLatin1Char('/') + name;
}

QString makeClip(const QString& name, const clipwriter::ClipSettings& settings) {
    return QFile::decodeName(
        testsupport::makeClip(QFile::encodeName(name).toStdString(), settings).c_str());
}

clipwriter::ClipSettings smallClip(int frames, int fpsNum) {
    return clipwriter::ClipSettings{
        .width = 64, .height = 48, .fpsNum = fpsNum, .frames = frames, .audio = false};
}

void MovieTest::SetUp() {
    if (loadFfmpegFirst)
        media::engine::loadFfmpeg();
    media::registerMovieControl();
    clock = std::make_shared<media::engine::ManualClock>();
    media::MovieControl::setClockForNewControls(clock);
    // A form like the window's: its button-face background role reaches the pane's parts.
    form = std::make_unique<TForm>();
    form->resize(300, 260);
    // As uic makes it: constructed with its parent, placed afterwards.
    pane = new TActiveMovie(form.get());
    pane->setGeometry(QRect(20, 20, 239, 203));
}

void MovieTest::TearDown() {
    form.reset();
    media::MovieControl::setClockForNewControls(nullptr);
}

media::MovieControl& MovieTest::control() const {
    auto* movie = qobject_cast<media::MovieControl*>(pane->control());
    EXPECT_NE(movie, nullptr);
    return *movie;
}

void MovieTest::advanceFrames(int frames, int fpsNum) {
    clock->advance(static_cast<double>(frames) / fpsNum);
}

bool MovieTest::positionReaches(std::int64_t frame, int timeoutMs) {
    return waitUntil([&] { return control().position() == frame; }, timeoutMs);
}

std::optional<std::int64_t> MovieTest::playToRest() {
    clock->advance(1e6);
    if (!waitUntil([&] { return control().engine().atEnd(); }, 10000))
        return std::nullopt;
    return control().position();
}

void MovieTest::showStage() {
    form->show();
    ASSERT_TRUE(waitUntil([&] {
        return pane->isVisible() && form->windowHandle() && form->windowHandle()->isExposed();
    }));
}

RegistryOverride::RegistryOverride(std::function<QWidget*(QWidget*)> factory) {
    platform::clearControlRegistry();
    platform::registerControl(amovie::CLASS_ActiveMovie.toString(), std::move(factory));
}

RegistryOverride::~RegistryOverride() {
    // Clearing first sets our factory aside without touching the saved real ones.
    platform::clearControlRegistry();
    platform::restoreControlRegistry();
}

} // namespace movietest
