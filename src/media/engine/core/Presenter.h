#pragma once
// Presenter: the GUI thread's side of playback. At each frame's due time by the clock it
// takes the pictures that are due from the FrameQueue, puts the newest on the
// VideoSurface (older ones that are already late are dropped, never drawn) and keeps the
// position: the index of the frame due by the clock, and once the last frame's time has
// passed, the clip's frame count, held for good.
//
// It wakes by a precise timer set for the next frame's due time (never more than 100 ms
// away, so a clock that is not the wall clock is still followed), by wake() when the decode
// thread delivers after the presenter found the queue empty, and when a clock moved by
// hand jumps (a test's), so the picture follows such a clock at once.
//
// Queries change nothing: position() and atEnd() work out from the clock and the queue
// what presenting would make of them, without taking a picture or telling anyone. The end
// is told through `onEnd` by a queued call, from the event loop, never from inside one of
// the presenter's own functions: its receiver may close the clip, destroying the presenter.
//
// Threads: GUI thread only. wake() is invoked through a queued call from the decode thread
// (and from the thread that moved a test's clock).

#include "Clock.h"
#include "FrameQueue.h"
#include "Rational.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace media::engine {

class VideoSurface;

class Presenter : public QObject {
    Q_OBJECT
public:
    Presenter(FrameQueue& queue, PlaybackClock& clock, Rational frameRate, VideoSurface* surface,
              std::function<void()> onEnd);

    void play();
    void pause();
    std::int64_t position() const;
    bool atEnd() const;
    std::optional<std::int64_t> frameCount() const { return queue.ended(); }
    std::int64_t droppedFrames() const { return dropped; }

    // Decode thread (queued): something arrived in the queue.
    void wake();

    // What follows the position as pictures go up (the captions): `shown` is told the
    // position after each turn, and `nextChange` says when, from a clip time on, it next
    // wants to be told, so that the presenter wakes for it between pictures too.
    struct Follower {
        std::function<void(std::int64_t position)> shown;
        std::function<std::optional<double>(double seconds)> nextChange;
    };
    void setFollower(Follower follower);
    // The clip time of frame `index`.
    double dueSeconds(std::int64_t index) const;

private:
    struct Standing {
        std::int64_t position = 0;
        bool atRest = false;
    };
    // Where the position stands at frame `due`, from `from` (the last frame taken) and what
    // the queue holds after it.
    static Standing standing(std::int64_t from, std::int64_t due, const FrameQueue::Outlook& ahead);
    Standing reading() const;
    void present();
    void schedule();
    std::int64_t dueIndex(double seconds) const;

    FrameQueue& queue;
    PlaybackClock& clock;
    Rational rate;
    QPointer<VideoSurface> surface;
    std::function<void()> onEnd;
    Follower follower;
    QTimer timer;
    Clock::Watch jumps;
    std::int64_t current = 0;
    std::int64_t dropped = 0;
    bool ended = false;
};

} // namespace media::engine
