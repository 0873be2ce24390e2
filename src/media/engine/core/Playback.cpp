#include "Playback.h"

#include "AudioOutput.h"
#include "CaptionReader.h"
#include "CaptionView.h"
#include "Clock.h"
#include "DecodeThread.h"
#include "FrameQueue.h"
#include "Layout.h"
#include "PictureBounds.h"
#include "Pipeline.h"
#include "Presenter.h"
#include "VideoSurface.h"

#include <QPointer>

#include <mutex>
#include <pthread.h>
#include <thread>

namespace media::engine {

namespace {
// An open that has not reached the first picture by then gives up (a file on a dead
// network share, a pathological file).
constexpr std::chrono::milliseconds kOpenTimeout{5000};
// Pictures decoded ahead: enough to ride out a slow frame, few enough to stay small. The
// decode thread is woken as soon as one is taken, so it has two frame times to deliver
// the next (33 ms at 60 fps, where a 640x480 picture takes about 1 ms); each picture more
// would cost one more converted image per clip playing (1.2 MiB at 640x480).
constexpr std::size_t kQueuedPictures = 2;
} // namespace

// What the decode thread uses. Shared with the thread, so that one left behind by a close
// (stuck inside a library) keeps all of it until it ends: nothing in it belongs to the GUI.
struct Feed {
    PictureBounds bounds;
    FrameQueue queue{kQueuedPictures};
    std::shared_ptr<AudioBuffer> sound; // the output's buffer, when the clip is heard
    std::unique_ptr<Pipeline> pipeline;
};

// Members are declared in the order they are built; the destructor takes them down in the
// order that matters: the thread first, then what it used.
struct Playback::Session {
    QPointer<QWidget> parent;
    std::shared_ptr<Feed> feed = std::make_shared<Feed>();
    PictureBounds& bounds = feed->bounds;
    FrameQueue& queue = feed->queue;
    std::shared_ptr<AudioOutput> audio;
    std::unique_ptr<PlaybackClock> clock;
    QPointer<VideoSurface> surface;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<DecodeThread> thread;
    QPointer<CaptionView> captionView;
    std::shared_ptr<const CaptionTrack> captions; // once read
    bool captionsRead = false;
    // The reader's answer, handed over under the lock; takeCaptions() takes it on the GUI
    // thread. A lock of our own, not only the event queue's inside Qt, so that the sanitizers
    // see the hand-over too.
    std::mutex answerLock;
    std::shared_ptr<const CaptionTrack> answer;
    std::jthread captionReader; // stopped through its token: a read polls it

    Pipeline& pipeline() const { return *feed->pipeline; }

    // The words of the captions up at `position`.
    QString captionsAt(std::int64_t position) const {
        return captions ? captions->textAt(presenter->dueSeconds(position)) : QString();
    }

    ~Session() {
        captionReader = {}; // asks it to stop and joins it: a read is interrupted at once
        thread.reset();     // stops it, and joins it or leaves it behind with the feed
        presenter.reset();
        if (audio)
            audio->stop();
        delete captionView.data();
        delete surface.data();
    }
};

Playback::Playback(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , givenClock(std::move(clock)) {}

Playback::~Playback() {
    close();
}

void Playback::open(const std::string& path, QWidget* surfaceParent) {
    Q_ASSERT(surfaceParent);
    close();
    auto s = std::make_unique<Session>();
    s->parent = surfaceParent;
    s->bounds.set(videoArea(surfaceParent->size()).size(), surfaceParent->devicePixelRatioF());
    if (!givenClock) {
        s->audio = AudioOutput::open();
        s->feed->sound = s->audio->sharedBuffer();
    }
    s->feed->pipeline =
        std::make_unique<Pipeline>(path, kOpenTimeout, s->bounds, s->feed->sound.get(),
                                   s->audio ? s->audio->format() : AudioFormat{});
    if (s->audio && !s->pipeline().facts().hasSound)
        s->audio.reset(); // nothing to hear: the steady clock leads
    if (s->audio) {
        s->audio->setWanted(audible);
        s->audio->setLeading(leadsSound);
    }
    std::shared_ptr<Clock> source = givenClock;
    if (!source)
        source = s->audio ? std::shared_ptr<Clock>(s->audio) : std::make_shared<SteadyClock>();
    s->clock = std::make_unique<PlaybackClock>(std::move(source));

    s->surface = new VideoSurface(surfaceParent, s->bounds, s->pipeline().facts().pictureSize);
    s->queue.setImageMaker(s->surface->imageMaker());
    s->surface->present(s->pipeline().takeFirstPicture());
    s->surface->show();
    if (s->surface->isVisible())
        s->surface->repaint(); // the first picture is on screen when open returns

    Session* raw = s.get();
    s->presenter = std::make_unique<Presenter>(
        s->queue, *s->clock, s->pipeline().facts().frameRate, s->surface, [this, raw] {
            if (raw->audio)
                raw->audio->pause(); // nothing more to hear; the device may rest
            emit finished();
        });
    Presenter* presenter = s->presenter.get();
    s->queue.setWakeup([presenter] {
        QMetaObject::invokeMethod(presenter, &Presenter::wake, Qt::QueuedConnection);
    });
    s->thread = std::make_unique<DecodeThread>(s->feed, s->pipeline(), s->queue,
                                               s->audio ? s->feed->sound.get() : nullptr);
    startCaptions(*s, path);
    openPath = path;
    session = std::move(s);
}

void Playback::startCaptions(Session& s, const std::string& path) {
    s.captionView = new CaptionView(s.parent, s.surface);
    s.captionView->setOn(captionsWanted);
    Session* raw = &s;
    s.presenter->setFollower(Presenter::Follower{
        [raw](std::int64_t position) {
            if (raw->captionView)
                raw->captionView->setText(raw->captionsAt(position));
        },
        [raw](double seconds) {
            return raw->captions ? raw->captions->nextChangeAfter(seconds) : std::nullopt;
        }});
    // The answer waits in the session, and a call with nothing in it tells the playback: not
    // the view, which its parent display may delete while the reader posts to it. The
    // playback outlives the reader (closing joins it), and a call that comes after its
    // session closed finds no answer in the next.
    s.captionReader =
        std::jthread([this, raw, path, language = captionLanguage](std::stop_token stop) {
            pthread_setname_np(pthread_self(), "clip-captions");
            CaptionSource source = readCaptions(path, language, stop);
            if (stop.stop_requested())
                return;
            logCaptionProblem(source);
            {
                const std::lock_guard<std::mutex> hold(raw->answerLock);
                raw->answer = std::make_shared<const CaptionTrack>(std::move(source.track));
            }
            QMetaObject::invokeMethod(this, &Playback::takeCaptions, Qt::QueuedConnection);
        });
}

void Playback::takeCaptions() {
    if (!session)
        return;
    std::shared_ptr<const CaptionTrack> track;
    {
        const std::lock_guard<std::mutex> hold(session->answerLock);
        track = std::move(session->answer);
    }
    if (!track)
        return;
    session->captions = std::move(track);
    session->captionsRead = true;
    if (session->captionView)
        session->captionView->setText(session->captionsAt(session->presenter->position()));
    emit captionsFound();
}

void Playback::close() {
    session.reset();
}

void Playback::play() {
    if (!session || session->presenter->atEnd())
        return;
    if (session->audio)
        session->audio->start();
    session->presenter->play();
}

void Playback::pause() {
    if (!session)
        return;
    session->presenter->pause();
    if (session->audio)
        session->audio->pause();
}

void Playback::rewind() {
    if (!session)
        return;
    QWidget* parent = session->parent;
    close();
    if (parent)
        open(openPath, parent);
}

bool Playback::isPlaying() const {
    return session && session->clock->running() && !session->presenter->atEnd();
}

std::optional<std::int64_t> Playback::position() const {
    if (!session)
        return std::nullopt;
    return session->presenter->position();
}

bool Playback::decoderIdle() const {
    if (!session)
        return false;
    if (session->queue.ended())
        return true;
    // Full, and none of it due yet: only the clock can let the decoder on.
    const std::optional<std::int64_t> front = session->queue.frontIndex();
    return session->queue.producerBlocked() && front && *front > session->presenter->position();
}

bool Playback::atEnd() const {
    return session && session->presenter->atEnd();
}

std::optional<std::int64_t> Playback::frameCount() const {
    return session ? session->presenter->frameCount() : std::nullopt;
}

double Playback::framesPerSecond() const {
    return session ? session->pipeline().facts().frameRate.toDouble() : 0.0;
}

std::optional<double> Playback::durationSeconds() const {
    return session ? session->pipeline().facts().durationSeconds : std::nullopt;
}

QSize Playback::videoSize() const {
    return session ? session->pipeline().facts().pictureSize : QSize();
}

bool Playback::hasSound() const {
    return session && session->audio;
}

void Playback::setAudible(bool value) {
    audible = value;
    if (session && session->audio)
        session->audio->setWanted(value);
}

void Playback::setLeadsSound(bool value) {
    leadsSound = value;
    if (session && session->audio)
        session->audio->setLeading(value);
}

bool Playback::soundOnDevice() const {
    return session && session->audio && session->audio->followsDevice();
}

bool Playback::isHeard() const {
    return session && session->audio && session->audio->heard();
}

std::int64_t Playback::droppedFrames() const {
    return session ? session->presenter->droppedFrames() : 0;
}

std::int64_t Playback::overtakenPictures() const {
    return session ? session->pipeline().overtakenPictures() : 0;
}

Playback::DecoderSkipping Playback::decoderSkipping() const {
    if (!session)
        return {};
    const PictureSkipping skipping = session->pipeline().pictureSkipping();
    return {skipping.unreferencedOnly, skipping.keyOnly, skipping.now};
}

QWidget* Playback::surface() const {
    return session ? session->surface.data() : nullptr;
}

void Playback::setCaptionLanguage(std::string language) {
    captionLanguage = std::move(language);
}

void Playback::setCaptionsOn(bool on) {
    captionsWanted = on;
    if (session && session->captionView)
        session->captionView->setOn(on);
}

bool Playback::hasCaptions() const {
    return session && session->captions && !session->captions->empty();
}

bool Playback::captionsRead() const {
    return session && session->captionsRead;
}

QString Playback::captionText() const {
    if (!session || !session->captionView || !session->captionView->isOn())
        return {};
    return session->captionView->text();
}

QWidget* Playback::captionSurface() const {
    return session ? session->captionView.data() : nullptr;
}

} // namespace media::engine
