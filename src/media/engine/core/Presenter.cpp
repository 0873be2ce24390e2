#include "Presenter.h"

#include "VideoSurface.h"

#include <algorithm>
#include <cmath>

namespace media::engine {

namespace {
// The longest the presenter sleeps while playing: a clock that is not the wall clock (a
// test's, or a device's that drifts) is looked at again this often.
constexpr int kMaxSleepMs = 100;
// Clock readings that land a hair before a frame boundary count as on it.
constexpr double kBoundarySlack = 1e-6;
} // namespace

Presenter::Presenter(FrameQueue& queue, PlaybackClock& clock, Rational frameRate,
                     VideoSurface* surface, std::function<void()> onEnd)
    : queue(queue)
    , clock(clock)
    , rate(frameRate)
    , surface(surface)
    , onEnd(std::move(onEnd)) {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &Presenter::wake);
    jumps = this->clock.watchJumps(
        [this] { QMetaObject::invokeMethod(this, &Presenter::wake, Qt::QueuedConnection); });
}

std::int64_t Presenter::dueIndex(double seconds) const {
    return static_cast<std::int64_t>(std::floor(seconds * rate.num / rate.den + kBoundarySlack));
}

double Presenter::dueSeconds(std::int64_t index) const {
    return static_cast<double>(index) * rate.den / rate.num;
}

void Presenter::setFollower(Follower given) {
    follower = std::move(given);
}

void Presenter::play() {
    if (ended)
        return;
    clock.start();
    present();
    schedule();
}

void Presenter::pause() {
    clock.pause();
    timer.stop();
}

Presenter::Standing Presenter::standing(std::int64_t from, std::int64_t due,
                                        const FrameQueue::Outlook& ahead) {
    // Frames between the last picture delivered and the next are repeats of the picture
    // up (empty AVI chunks leave only a gap in the timestamps): the position moves through
    // them.
    if (ahead.nextDue)
        return {std::max(from, std::min(due, *ahead.nextDue - 1)), false};
    if (ahead.frameCount && due >= *ahead.frameCount)
        return {*ahead.frameCount, true};
    if (ahead.frameCount)
        return {std::max(from, std::min(due, *ahead.frameCount - 1)), false};
    return {from, false};
}

Presenter::Standing Presenter::reading() const {
    if (ended)
        return {current, true};
    const std::int64_t due = dueIndex(clock.seconds());
    const FrameQueue::Outlook ahead = queue.outlook(due);
    // What present() would take: every queued frame that is due.
    return standing(std::max(current, ahead.lastDue.value_or(current)), due, ahead);
}

std::int64_t Presenter::position() const {
    return reading().position;
}

bool Presenter::atEnd() const {
    return reading().atRest;
}

void Presenter::wake() {
    present();
    schedule();
}

void Presenter::present() {
    if (ended)
        return;
    const std::int64_t due = dueIndex(clock.seconds());
    queue.noteDue(due);
    QImage newest;
    FrameQueue::Outlook ahead;
    do {
        while (std::optional<VideoFrame> frame = queue.popDue(due)) {
            current = frame->index;
            if (frame->image.isNull())
                continue; // a repeat: the picture up now stays
            if (!newest.isNull()) {
                ++dropped; // overtaken before it could be drawn
                queue.giveBack(std::move(newest));
            }
            newest = std::move(frame->image);
        }
        ahead = queue.outlook(due);
    } while (ahead.lastDue); // delivered while we took: take it too
    if (!newest.isNull()) {
        if (surface) {
            if (surface->isVisible() && !surface->painted())
                ++dropped; // put up but replaced before a paint reached it
            queue.giveBack(surface->present(std::move(newest)));
        } else {
            queue.giveBack(std::move(newest));
        }
    }
    queue.resumeProducer();
    const Standing now = standing(current, due, ahead);
    current = now.position;
    if (follower.shown)
        follower.shown(current);
    if (!now.atRest)
        return;
    ended = true;
    timer.stop();
    jumps.reset();
    // Told from the event loop: the receiver may close or reopen the clip, destroying this
    // presenter, which must not be on the stack then. The call is dropped with the
    // presenter if it goes first; the callback is copied so that it outlives it.
    if (onEnd)
        QMetaObject::invokeMethod(
            this, [end = onEnd] { end(); }, Qt::QueuedConnection);
}

void Presenter::schedule() {
    if (ended || !clock.running()) {
        timer.stop();
        return;
    }
    const double now = clock.seconds();
    const FrameQueue::Outlook ahead = queue.outlook(dueIndex(now));
    std::optional<double> next;
    if (ahead.lastDue)
        next = now; // delivered since present() looked
    else if (ahead.nextDue)
        next = dueSeconds(*ahead.nextDue);
    else if (ahead.frameCount)
        next = dueSeconds(*ahead.frameCount);
    if (follower.nextChange) {
        // Woken on the first frame at or after the change, as a picture would be; a change
        // already due waits for the next picture, which is on its way.
        if (const std::optional<double> change = follower.nextChange(dueSeconds(current))) {
            const double at = dueSeconds(static_cast<std::int64_t>(
                std::ceil(*change * rate.num / rate.den - kBoundarySlack)));
            if (at > now && (!next || at < *next))
                next = at;
        }
    }
    if (!next) {
        if (queue.waitForDelivery()) {
            timer.stop(); // starved: wake() comes with the next delivery
            return;
        }
        next = now; // it came meanwhile
    }
    const double waitMs = (*next - now) * 1000.0;
    timer.start(std::clamp(static_cast<int>(std::ceil(waitMs)), 0, kMaxSleepMs));
}

} // namespace media::engine
