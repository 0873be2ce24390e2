#include "FrameQueue.h"

namespace media::engine {

namespace {
// Spent images kept for reuse. The images in use are the queue's (the one converted into
// counted among them: it is taken only once there is room) and the one on screen, which
// comes back once replaced; what comes back beyond this is let go.
constexpr std::size_t kSpareImages = 3;
} // namespace

FrameQueue::FrameQueue(std::size_t capacity)
    : capacity(capacity) {}

void FrameQueue::setWakeup(std::function<void()> callback) {
    std::lock_guard lock(mutex);
    wakeup = std::move(callback);
}

void FrameQueue::setImageMaker(std::function<QImage(QSize)> maker) {
    std::lock_guard lock(mutex);
    makeImage = std::move(maker);
}

bool FrameQueue::waitForRoom(std::unique_lock<std::mutex>& lock) {
    const auto room = [&] { return stopped || frames.size() < capacity; };
    if (!room()) {
        ++waiting;
        space.wait(lock, room);
        --waiting;
    }
    return !stopped;
}

bool FrameQueue::waitForSpace() {
    std::unique_lock lock(mutex);
    return waitForRoom(lock);
}

bool FrameQueue::push(VideoFrame frame) {
    std::unique_lock lock(mutex);
    if (!waitForRoom(lock))
        return false;
    frames.push_back(std::move(frame));
    wakeIfWaited(lock);
    return true;
}

void FrameQueue::finish(std::int64_t count) {
    std::unique_lock lock(mutex);
    knownCount = count;
    wakeIfWaited(lock);
}

void FrameQueue::wakeIfWaited(std::unique_lock<std::mutex>& lock) {
    if (!consumerWaits || !wakeup)
        return;
    consumerWaits = false;
    auto callback = wakeup;
    lock.unlock();
    callback();
}

void FrameQueue::wakeProducer(std::unique_lock<std::mutex>& lock) {
    // A producer waiting on a full queue is woken once half of it has been taken, to fill
    // it again in one go: one wake-up of each thread per two pictures, not per picture.
    const bool wake = frames.size() <= capacity / 2;
    if (wake && waiting > 0)
        ++wakeups;
    // Told after unlocking: a producer woken under the lock would only block on it again.
    lock.unlock();
    if (wake)
        space.notify_one();
}

QImage FrameQueue::takeImage(QSize size) {
    {
        std::lock_guard lock(mutex);
        for (auto it = spare.begin(); it != spare.end(); ++it) {
            if (it->size() == size) {
                QImage image = std::move(*it);
                spare.erase(it);
                return image;
            }
        }
    }
    if (makeImage) {
        if (QImage image = makeImage(size); !image.isNull())
            return image;
    }
    return QImage(size, QImage::Format_RGB32);
}

std::optional<VideoFrame> FrameQueue::popDue(std::int64_t due) {
    std::unique_lock lock(mutex);
    if (frames.empty() || frames.front().index > due)
        return std::nullopt;
    VideoFrame frame = std::move(frames.front());
    frames.pop_front();
    return frame;
}

void FrameQueue::resumeProducer() {
    std::unique_lock lock(mutex);
    wakeProducer(lock);
}

FrameQueue::Outlook FrameQueue::outlook(std::int64_t due) const {
    std::lock_guard lock(mutex);
    Outlook seen;
    for (const VideoFrame& frame : frames) {
        if (frame.index > due) {
            seen.nextDue = frame.index;
            break;
        }
        seen.lastDue = frame.index;
    }
    // Read under the same lock as the frames: once the count is known, every frame is queued.
    seen.frameCount = knownCount;
    return seen;
}

std::optional<VideoFrame> FrameQueue::pop() {
    std::unique_lock lock(mutex);
    if (frames.empty()) {
        if (!knownCount)
            consumerWaits = true;
        return std::nullopt;
    }
    VideoFrame frame = std::move(frames.front());
    frames.pop_front();
    wakeProducer(lock);
    return frame;
}

std::optional<std::int64_t> FrameQueue::frontIndex() const {
    std::lock_guard lock(mutex);
    if (frames.empty())
        return std::nullopt;
    return frames.front().index;
}

std::optional<std::int64_t> FrameQueue::ended() const {
    std::lock_guard lock(mutex);
    return knownCount;
}

bool FrameQueue::waitForDelivery() {
    std::lock_guard lock(mutex);
    if (!frames.empty() || knownCount)
        return false;
    consumerWaits = true;
    return true;
}

void FrameQueue::giveBack(QImage image) {
    // Only an image nobody else holds can be written into without a copy.
    if (image.isNull() || !image.isDetached())
        return;
    std::lock_guard lock(mutex);
    if (spare.size() < kSpareImages)
        spare.push_back(std::move(image));
}

int FrameQueue::producersWaiting() const {
    std::lock_guard lock(mutex);
    return waiting;
}

bool FrameQueue::producerBlocked() const {
    std::lock_guard lock(mutex);
    return waiting > 0 && frames.size() >= capacity;
}

int FrameQueue::producerWakeups() const {
    std::lock_guard lock(mutex);
    return wakeups;
}

void FrameQueue::stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    space.notify_all();
}

} // namespace media::engine
