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

Presenter::Presenter(FrameQueue& queue, PlaybackClock& clock, AVRational frameRate,
                     VideoSurface* surface, std::function<void()> onEnd)
    : queue(queue)
    , clock(clock)
    , rate(frameRate)
    , surface(surface)
    , onEnd(std::move(onEnd)) {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] {
        present();
        schedule();
    });
}

std::int64_t Presenter::dueIndex(double seconds) const {
    return static_cast<std::int64_t>(std::floor(seconds * rate.num / rate.den + kBoundarySlack));
}

double Presenter::dueSeconds(std::int64_t index) const {
    return static_cast<double>(index) * rate.den / rate.num;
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

std::int64_t Presenter::position() {
    present();
    return current;
}

void Presenter::wake() {
    present();
    schedule();
}

void Presenter::present() {
    if (ended)
        return;
    const std::int64_t due = dueIndex(clock.seconds());
    QImage newest;
    while (const auto index = queue.frontIndex()) {
        if (*index > due)
            break;
        std::optional<VideoFrame> frame = queue.pop();
        current = frame->index;
        if (frame->image.isNull())
            continue; // a repeat: the picture up now stays
        if (!newest.isNull()) {
            ++dropped; // overtaken before it could be drawn
            queue.giveBack(std::move(newest));
        }
        newest = std::move(frame->image);
    }
    if (!newest.isNull()) {
        if (surface) {
            if (surface->isVisible() && !surface->painted())
                ++dropped; // put up but replaced before a paint reached it
            queue.giveBack(surface->present(std::move(newest)));
        } else {
            queue.giveBack(std::move(newest));
        }
    }
    // Frames between the last picture delivered and the next are repeats of the picture
    // up (empty AVI chunks leave only a gap in the timestamps): the position moves through
    // them. The count is read before the queue: once it is known, every frame is queued.
    const auto count = queue.ended();
    const auto next = queue.frontIndex();
    if (next) {
        current = std::max(current, std::min(due, *next - 1));
    } else if (count && due >= *count) {
        current = *count;
        ended = true;
        timer.stop();
        if (onEnd)
            onEnd();
    } else if (count) {
        current = std::max(current, std::min(due, *count - 1));
    }
}

void Presenter::schedule() {
    if (ended || !clock.running()) {
        timer.stop();
        return;
    }
    std::optional<double> next;
    if (const auto index = queue.frontIndex())
        next = dueSeconds(*index);
    else if (const auto count = queue.ended())
        next = dueSeconds(*count);
    if (!next) {
        timer.stop(); // starved: wake() comes with the next delivery
        return;
    }
    const double waitMs = (*next - clock.seconds()) * 1000.0;
    timer.start(std::clamp(static_cast<int>(std::ceil(waitMs)), 0, kMaxSleepMs));
}

} // namespace media::engine
