/*
 * The movie control itself: a widget that hosts a MovieDisplay above a MovieControlBar and answers
 * the IActiveMovie interface, while an engine::Playback opens and plays the clip into the display.
 * A client sets FileName through Invoke, which reaches put_FileName and openFile; Run, Pause and
 * Stop drive the playback, and the bar's clicks come back to the same methods. After each change
 * refresh copies the playback's state into the bar, and a 50 ms timer keeps calling it while a
 * clip plays. Engine failures are caught in attempt and shown as a message in the display, so
 * these calls return kOk. registerMovieControl lets the registry build the control by its class
 * id.
 */
#include "MovieControl.h"

#include "ClipCatalogue.h"

#include "Clock.h"
#include "ControlRegistry.h"
#include "MovieBarButton.h"
#include "MovieControlBar.h"
#include "MovieDisplay.h"
#include "Playback.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cmath>
#include <string_view>
#include <utility>

namespace media {

namespace {

// How often the bar follows a playing clip: a few times per frame of a 15 fps clip is
// smooth enough for a bar barely a hundred pixels long.
constexpr int kTickMs = 50;

// One slot shared by the whole process, null until set. Each control builds its Playback from it
// when constructed, so setClockForNewControls affects only controls made afterwards; a control
// that already exists changes its clock through setClock.
std::shared_ptr<engine::Clock>& clockForNewControls() {
    static std::shared_ptr<engine::Clock> clock;
    return clock;
}

// The grey of a classic desktop control, whatever the desktop's own style.
QPalette classicPalette() {
    const QColor face(0xC0, 0xC0, 0xC0);
    const QColor shadow(0x80, 0x80, 0x80);
    QPalette pal;
    pal.setColor(QPalette::Window, face);
    pal.setColor(QPalette::Button, face);
    pal.setColor(QPalette::Light, Qt::white);
    pal.setColor(QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
    pal.setColor(QPalette::Mid, shadow);
    pal.setColor(QPalette::Dark, shadow);
    pal.setColor(QPalette::Shadow, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        pal.setColor(role, Qt::black);
        pal.setColor(QPalette::Disabled, role, shadow);
    }
    return pal;
}

// The engine's sentence is "Cannot open PATH: REASON"; the pane is small, so it names the
// file alone.
QString failureText(const QString& path, const std::string& pathBytes, std::string_view what) {
    // The bytes here must be the same ones passed to the engine in openFile (both come from
    // QFile::encodeName), or the prefix would never match.
    const std::string prefix = "Cannot open " + pathBytes + ": ";
    QString reason = QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size()));
    // For example, path "/clips/a.avi" and what "Cannot open /clips/a.avi: no such file" give
    // "Cannot play a.avi: no such file". When the prefix does not match, the engine's whole
    // sentence is kept as the reason.
    if (what.substr(0, prefix.size()) == prefix)
        reason = QString::fromUtf8(what.substr(prefix.size()).data(),
                                   static_cast<qsizetype>(what.size() - prefix.size()));
    QString name = QFileInfo(path).fileName();
    // A path ending in a separator has no file name, so the whole path is shown.
    if (name.isEmpty())
        name = path;
    return QStringLiteral("Cannot play %1: %2").arg(name, reason);
}

} // namespace

MovieControl::MovieControl(QWidget* parent)
    : QWidget(parent)
    , screen(new MovieDisplay(this))
    , bar(new MovieControlBar(this)) {
    setObjectName(QStringLiteral("movieControl"));
    // The control's own look: its parts take their roles from it, not from the host form.
    setPalette(classicPalette());
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
    QFont face(QStringLiteral("MS Sans Serif"));
    face.setPixelSize(11);
    setFont(face);
    screen->setObjectName(QStringLiteral("movieDisplay"));
    bar->setObjectName(QStringLiteral("movieBar"));
    // The default size. The parts follow it in resizeEvent, or in openFile when a clip is opened
    // before the control is shown.
    resize(239, 203);

    ticker.setInterval(kTickMs);
    connect(&ticker, &QTimer::timeout, this, &MovieControl::refresh);
    connect(bar, &MovieControlBar::playPauseClicked, this, &MovieControl::playPauseClicked);
    connect(bar, &MovieControlBar::stopClicked, this, [this] { Stop(); });
    connect(bar, &MovieControlBar::muteClicked, this, [this] {
        // Mute and captions are kept by the control rather than the playback, so makePlayback can
        // apply them again to a new Playback.
        muted = !muted;
        playback->setAudible(!muted);
        refresh();
    });
    connect(bar, &MovieControlBar::captionsClicked, this, [this] {
        captionsOn = !captionsOn;
        playback->setCaptionsOn(captionsOn);
        refresh();
    });
    makePlayback(clockForNewControls());
}

MovieControl::~MovieControl() {
    // The clip's surface lives in the display: close it while the display still stands.
    playback.reset();
}

void MovieControl::setClockForNewControls(std::shared_ptr<engine::Clock> clock) {
    clockForNewControls() = std::move(clock);
}

void MovieControl::setClock(std::shared_ptr<engine::Clock> clock) {
    // Whatever the old Playback had open goes with it. fileName is kept, so the next Run opens the
    // clip again.
    makePlayback(std::move(clock));
    refresh();
}

void MovieControl::makePlayback(std::shared_ptr<engine::Clock> clock) {
    // The old Playback goes before the new one is made, taking its connections with it, so its
    // finished signal cannot reach this control later.
    playback.reset();
    playback = std::make_unique<engine::Playback>(std::move(clock));
    playback->setAudible(!muted);
    playback->setCaptionsOn(captionsOn);
    connect(playback.get(), &engine::Playback::finished, this, &MovieControl::clipFinished);
    connect(playback.get(), &engine::Playback::captionsFound, this, &MovieControl::refresh);
}

amovie::HResult MovieControl::QueryInterface(const amovie::Guid& iid, void** object) {
    if (!object)
        return amovie::kInvalidPointer;
    *object = nullptr;
    // Any other id gets a null object and kNoInterface.
    if (iid != amovie::IID_IUnknown && iid != amovie::IID_IDispatch &&
        iid != amovie::IID_IActiveMovie)
        return amovie::kNoInterface;
    // One chain of single inheritance: the three interfaces share one address.
    *object = static_cast<amovie::IActiveMovie*>(this);
    // This reference belongs to the caller, who calls Release once.
    AddRef();
    return amovie::kOk;
}

std::uint32_t MovieControl::AddRef() {
    return ++references;
}

std::uint32_t MovieControl::Release() {
    Q_ASSERT(references > 0);
    // The count stops at zero, and reaching zero deletes nothing, because the widget tree owns the
    // control.
    return references > 0 ? --references : 0;
}

amovie::HResult MovieControl::Invoke(amovie::DispId id, amovie::InvokeKind kind,
                                     amovie::Variant& value) {
    // FileName is the only member reached by dispatch; Run, Pause, Stop and AboutBox are called
    // through the interface only.
    if (id != amovie::kFileNameDispId)
        return amovie::kMemberNotFound;
    switch (kind) {
    case amovie::InvokeKind::PropertyGet: {
        amovie::WideString name;
        const amovie::HResult result = get_FileName(name);
        if (amovie::succeeded(result))
            value = std::move(name);
        return result;
    }
    case amovie::InvokeKind::PropertyPut:
        // Only a wide string can be written. An int32 value, for example, gives kTypeMismatch and
        // leaves fileName as it was.
        if (const auto* name = std::get_if<amovie::WideString>(&value))
            return put_FileName(*name);
        return amovie::kTypeMismatch;
    case amovie::InvokeKind::Method:
        break;
    }
    return amovie::kMemberNotFound;
}

amovie::HResult MovieControl::AboutBox() {
    QMessageBox box(QMessageBox::Information, tr("About the movie control"),
                    tr("Vestora movie control\n\nPlays one clip in a small pane, with play, "
                       "pause, stop and the clip's position."),
                    QMessageBox::Ok, this);
    box.exec();
    return amovie::kOk;
}

// The control never fails its caller: a clip it cannot play is shown as a message instead.
template <class Step> amovie::HResult MovieControl::attempt(Step step) {
    // Any exception from step becomes a message in the display. A non-standard exception passes
    // "", and showFailure turns that into its fallback reason.
    try {
        step();
    } catch (const std::exception& e) {
        showFailure(e.what());
    } catch (...) {
        showFailure("");
    }
    // The bar is refreshed after failures too, so it shows the clip as closed.
    refresh();
    return amovie::kOk;
}

amovie::HResult MovieControl::Run() {
    return attempt([this] {
        // Opens here when nothing is open, for example after an earlier failed open or a new
        // clock. With an empty fileName openFile opens nothing, and nothing plays.
        if (!playback->isOpen())
            openFile();
        if (playback->isOpen()) {
            // A clip that has played to its end starts again from its first picture.
            if (playback->atEnd())
                playback->rewind();
            playback->play();
        }
    });
}

amovie::HResult MovieControl::Pause() {
    playback->pause();
    refresh();
    return amovie::kOk;
}

amovie::HResult MovieControl::Stop() {
    // The engine's way back to the first picture is to open the file again.
    return attempt([this] { playback->rewind(); });
}

amovie::HResult MovieControl::get_FileName(amovie::WideString& value) {
    value = fileName;
    return amovie::kOk;
}

amovie::HResult MovieControl::put_FileName(const amovie::WideString& value) {
    // The name is stored before opening, so FileName reads back the new name even when the open
    // fails.
    fileName = value;
    return attempt([this] { openFile(); });
}

void MovieControl::openFile() {
    // The old clip is closed and any message cleared before the new one opens. An empty name
    // leaves the pane blank and closed.
    ticker.stop();
    playback->close();
    screen->setMessage({});
    if (fileName.empty())
        return;
    // The parts must have their final size before the engine sizes the picture to them,
    // and a hidden widget gets its resize events only when shown.
    layoutParts();
    const std::string path = QFile::encodeName(QString::fromStdU16String(fileName)).toStdString();
    // The caption language is set before open, from the language that clipLanguage finds for this
    // path.
    playback->setCaptionLanguage(std::string(languageCode(clipLanguage(path))));
    playback->open(path, screen);
}

void MovieControl::showFailure(const char* what) {
    ticker.stop();
    playback->close();
    const QString path = QString::fromStdU16String(fileName);
    // An empty what gets a general reason, so the sentence is never left incomplete.
    screen->setMessage(failureText(path, QFile::encodeName(path).toStdString(),
                                   *what ? what : "the clip could not be played"));
}

void MovieControl::playPauseClicked() {
    if (playback->isPlaying())
        Pause();
    else
        Run();
}

void MovieControl::clipFinished() {
    // refresh also stops the ticker when nothing plays; the explicit stop covers the case where
    // the playback still reports playing.
    ticker.stop();
    refresh();
}

std::optional<std::int64_t> MovieControl::position() const {
    return playback->position();
}

bool MovieControl::isPlaying() const {
    return playback->isPlaying();
}

QString MovieControl::message() const {
    return screen->message();
}

std::int64_t MovieControl::lengthFrames() const {
    // The frame count when the engine knows it, else the duration times the frame rate, rounded:
    // 12.5 s at 15 fps gives 187.5, and llround makes it 188. It is 0 when neither is known.
    if (const auto count = playback->frameCount())
        return *count;
    if (const auto seconds = playback->durationSeconds())
        return std::llround(*seconds * playback->framesPerSecond());
    return 0;
}

void MovieControl::refresh() {
    MovieControlBar::Status status;
    status.open = playback->isOpen();
    status.muted = muted;
    status.captions = playback->hasCaptions();
    status.captionsOn = captionsOn;
    // Position, playing state, length and frame rate are filled in only for an open clip;
    // otherwise Status keeps its defaults.
    if (status.open) {
        status.position = playback->position().value_or(0);
        status.playing = playback->isPlaying();
        status.length = lengthFrames();
        status.framesPerSecond = playback->framesPerSecond();
    }
    bar->setStatus(status);
    // The ticker runs only while a clip plays. It is started only when inactive, because start()
    // on a running timer would restart its interval at every refresh.
    if (!status.playing)
        ticker.stop();
    else if (!ticker.isActive())
        ticker.start();
}

void MovieControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void MovieControl::layoutParts() {
    // The bar's height is capped at the control's. A control shorter than kHeight gives all its
    // height to the bar and none to the display.
    const int barHeight = std::min(MovieControlBar::kHeight, height());
    screen->setGeometry(0, 0, width(), height() - barHeight);
    bar->setGeometry(0, height() - barHeight, width(), barHeight);
    // The bar arranges its buttons once its new width has been set.
    bar->arrange();
}

void registerMovieControl() {
    static bool registered = false;
    // Later calls register nothing, so the class id maps to a single factory.
    if (registered)
        return;
    registered = true;
    platform::registerControl(amovie::CLASS_ActiveMovie.toString(),
                              [](QWidget* parent) -> QWidget* { return new MovieControl(parent); });
}

} // namespace media
