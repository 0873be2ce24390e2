#pragma once
// FrameQueue: the small bounded queue of pictures, already converted to be shown, between
// the decode thread and the GUI thread, plus the end of the clip once the decoder has
// reached it, plus a few spent images handed back for reuse (no allocation per frame).
//
// Threads: push(), finish(), takeImage() on the decode thread; popDue(), pop(), outlook(),
// frontIndex(), ended(), waitForDelivery(), giveBack() on the GUI thread (the consumer's
// thread); stop() and the two counts on any thread. One mutex guards every field; the
// decode thread waits on `space` while the queue is full and wakes when the consumer pops
// or when stopped. The consumer never waits: it takes what is there, and wakes a waiting
// producer only once half the queue is free (after popDue(), when it says so). `wakeup`
// is called (on the decode thread, without the lock) when a frame or the end arrives
// after the consumer asked for it, with waitForDelivery() or by a pop() that found
// nothing. The queries (outlook(), frontIndex(), ended()) change nothing.

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace media::engine {

struct VideoFrame {
    std::int64_t index = 0;
    QImage image; // null: the previous picture stays (an empty "repeat" packet)
};

class FrameQueue {
public:
    explicit FrameQueue(std::size_t capacity);

    void setWakeup(std::function<void()> wakeup);
    // Before the producer starts: how a new image is made when no spare fits (shared
    // memory the X server reads straight from); a null result falls back to a plain image.
    void setImageMaker(std::function<QImage(QSize)> maker);

    // Decode thread. Waits while full; false once stopped (the frame is dropped).
    bool push(VideoFrame frame);
    // Decode thread: waits while full, so that a picture is converted only once it has a
    // place (no image held converted meanwhile); false once stopped.
    bool waitForSpace();
    // Decode thread: the decoder has delivered everything; the clip has `frameCount` frames.
    void finish(std::int64_t frameCount);
    // Decode thread: an RGB32 image of `size` to convert into, reused when one is spare.
    QImage takeImage(QSize size);

    // GUI thread: the first frame queued, if its index is `due` or less. A producer
    // waiting for space is not woken here but by resumeProducer(), once the consumer has
    // handed back what the frames taken set free: woken at once, it would find no spare
    // image yet and make one more.
    std::optional<VideoFrame> popDue(std::int64_t due);
    // GUI thread, after popDue() and giveBack(): wakes a producer waiting for space once
    // half the queue is free.
    void resumeProducer();
    // The first frame queued, whatever its index (for a consumer that follows no clock).
    // Finding none before the end is known asks for the wakeup at the next delivery.
    std::optional<VideoFrame> pop();
    // GUI thread: what the queue holds around frame `due`, read at one instant.
    struct Outlook {
        std::optional<std::int64_t> lastDue; // the last queued frame at or before `due`
        std::optional<std::int64_t> nextDue; // the first queued frame after `due`
        std::optional<std::int64_t> frameCount;
    };
    Outlook outlook(std::int64_t due) const;
    // The index of the first frame queued, if any.
    std::optional<std::int64_t> frontIndex() const;
    // The clip's frame count once the decoder has delivered its last frame.
    std::optional<std::int64_t> ended() const;
    // GUI thread: asks for the wakeup at the next delivery when nothing is queued and the
    // end is not known; false when something is there already (no wakeup will come for it).
    bool waitForDelivery();
    void giveBack(QImage image);

    // GUI thread, as it presents: the frame due by the clock now. Decode thread: that frame,
    // as of the consumer's last look (-1 before it looked), so that a picture a later one
    // has already overtaken need not be converted. An atomic of its own: neither side waits.
    void noteDue(std::int64_t due) { dueNow.store(due, std::memory_order_relaxed); }
    std::int64_t lastDue() const { return dueNow.load(std::memory_order_relaxed); }

    // Any thread: wakes and refuses the producer from now on.
    void stop();

    // How many producers wait for room now, and how many times a take has woken one: a
    // test waits on the first instead of guessing how long a producer takes to get there,
    // and reads from the second whether a take woke it, which it decides at once.
    int producersWaiting() const;
    int producerWakeups() const;
    // A producer waits and the queue is full: only a take can let it on. (Counted among
    // those waiting, a producer just told of room may not have woken yet.)
    bool producerBlocked() const;

private:
    void wakeIfWaited(std::unique_lock<std::mutex>& lock);
    // Producer: waits under `lock` until there is room or the queue is stopped; false if
    // stopped.
    bool waitForRoom(std::unique_lock<std::mutex>& lock);
    // Consumer, after a take: unlocks, and wakes a producer waiting for space when it is
    // time.
    void wakeProducer(std::unique_lock<std::mutex>& lock);

    const std::size_t capacity;
    mutable std::mutex mutex;
    std::condition_variable space;
    std::deque<VideoFrame> frames;
    std::vector<QImage> spare;
    std::optional<std::int64_t> knownCount;
    bool stopped = false;
    bool consumerWaits = false; // the GUI thread asked to be woken at the next delivery
    int waiting = 0;            // producers inside waitForRoom()
    int wakeups = 0;            // takes that woke a waiting producer
    std::function<void()> wakeup;
    std::function<QImage(QSize)> makeImage;
    std::atomic<std::int64_t> dueNow{-1};
};

} // namespace media::engine
