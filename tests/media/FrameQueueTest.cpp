// The queue between the decode thread and its consumer: asking what it holds changes
// nothing, while a consumer that takes and finds nothing (or says it waits) is woken once
// at the next delivery. A producer waiting on a full queue goes on once half of it has
// been taken, not at every take, and after a timed take only once the consumer has handed
// back what it freed, so that it converts into that and makes no image more.

#include "FrameQueue.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using media::engine::FrameQueue;
using media::engine::VideoFrame;

TEST(FrameQueue, Queries_askForNoWakeup_butAnEmptyTakeDoes) {
    FrameQueue queue(4);
    int wakes = 0;
    queue.setWakeup([&] { ++wakes; });

    EXPECT_EQ(queue.frontIndex(), std::nullopt);
    EXPECT_EQ(queue.ended(), std::nullopt);
    EXPECT_EQ(queue.outlook(5).nextDue, std::nullopt);
    ASSERT_TRUE(queue.push(VideoFrame{1, {}}));
    EXPECT_EQ(wakes, 0) << "a query asked to be woken";

    EXPECT_EQ(queue.frontIndex(), 1);
    EXPECT_EQ(queue.pop()->index, 1);
    EXPECT_EQ(queue.pop(), std::nullopt);
    ASSERT_TRUE(queue.push(VideoFrame{2, {}}));
    ASSERT_TRUE(queue.push(VideoFrame{3, {}}));
    EXPECT_EQ(wakes, 1) << "one wakeup per ask";

    EXPECT_FALSE(queue.waitForDelivery()) << "frames are there already";
    EXPECT_EQ(queue.popDue(1), std::nullopt);
    const FrameQueue::Outlook seen = queue.outlook(2);
    EXPECT_EQ(seen.lastDue, 2);
    EXPECT_EQ(seen.nextDue, 3);
    EXPECT_EQ(queue.popDue(2)->index, 2);
    EXPECT_EQ(queue.popDue(3)->index, 3);
    EXPECT_TRUE(queue.waitForDelivery());
    queue.finish(4);
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(queue.ended(), 4);
    EXPECT_FALSE(queue.waitForDelivery()) << "nothing more will come";
    EXPECT_EQ(queue.pop(), std::nullopt);
    EXPECT_EQ(wakes, 2);
}

TEST(FrameQueue, AFullQueuesProducerGoesOnOnceHalfIsTaken) {
    FrameQueue queue(4);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(queue.push(VideoFrame{i, {}}));
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        for (int i = 4; i < 6; ++i) {
            if (queue.push(VideoFrame{i, {}}))
                ++pushed;
        }
    });
    ASSERT_TRUE(waitUntil([&] { return queue.producersWaiting() == 1; }))
        << "the producer never waited on the full queue";
    ASSERT_TRUE(queue.popDue(0));
    // A take decides at once whether to wake the producer.
    EXPECT_EQ(queue.producerWakeups(), 0) << "woken with the queue three quarters full";
    ASSERT_TRUE(queue.pop());
    EXPECT_EQ(queue.producerWakeups(), 1);
    EXPECT_TRUE(waitUntil([&] { return pushed == 2; })) << "still waiting with half the queue free";
    producer.join();
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(queue.pop()->index, i);
}

TEST(FrameQueue, AfterATimedTakeTheProducerGoesOnOnlyOnceWhatWasFreedIsBack) {
    FrameQueue queue(2);
    std::atomic<int> made{0};
    queue.setImageMaker([&](QSize size) {
        ++made;
        return QImage(size, QImage::Format_RGB32);
    });
    const QSize size(16, 8);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(queue.push(VideoFrame{i, QImage(size, QImage::Format_RGB32)}));
    std::atomic<bool> converting{false};
    std::thread producer([&] {
        if (!queue.waitForSpace())
            return;
        converting = true;
        queue.takeImage(size);
    });
    ASSERT_TRUE(waitUntil([&] { return queue.producersWaiting() == 1; }))
        << "the producer never waited on the full queue";
    std::optional<VideoFrame> taken = queue.popDue(0);
    ASSERT_TRUE(taken);
    EXPECT_EQ(queue.producerWakeups(), 0) << "woken before the consumer handed back what it freed";
    EXPECT_FALSE(converting);
    queue.giveBack(std::move(taken->image));
    queue.resumeProducer();
    EXPECT_EQ(queue.producerWakeups(), 1) << "not woken with half the queue free";
    EXPECT_TRUE(waitUntil([&] { return converting.load(); })) << "woken but never went on";
    queue.stop();
    producer.join();
    EXPECT_EQ(made, 0) << "an image was made while one handed back was spare";
}
