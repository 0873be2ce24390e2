// A machine too slow for its clip's pictures. Time here is work: decoding a picture moves
// the test's clock on by what it costs (the decoder's hook), and while the decoder waits
// for room the clock moves a frame at a time, as time passes on an idle machine. Sound
// first: the sound is in the buffer before its time comes, the decoder leaves pictures
// out while it is behind and decodes every one again once it is on time, the pictures
// shown keep their order, and the position and the end stay exact.

#include "AudioBuffer.h"
#include "AudioFormat.h"
#include "FrameQueue.h"
#include "MediaFixture.h"
#include "PictureBounds.h"
#include "Pipeline.h"
#include "VideoDecoder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

using namespace mediatest;
using media::engine::setPictureDecodedHookForTests;

namespace {

constexpr int kFrames = 100;
constexpr int kFps = 20; // the clip writer makes one key picture a second

struct SlowCase {
    const char* name;
    double costFrames; // what decoding one picture costs, in frame times
    int onTimeFrom;    // from this frame on the clock decoding costs nothing; -1: never
    bool leavesOut;    // whether the decoder must leave pictures out
};

const SlowCase kCases[] = {
    {"OnTime", 0.0, -1, false},
    {"TwiceTooSlow", 2.0, -1, true},
    {"FarTooSlow", 6.0, -1, true},
    {"SlowThenOnTime", 4.0, kFrames / 2, true},
};

// The cost of each picture decoded, for the test's length.
class DecodingCost {
public:
    explicit DecodingCost(std::function<void()> cost) {
        setPictureDecodedHookForTests(std::move(cost));
    }
    ~DecodingCost() { setPictureDecodedHookForTests({}); }
    DecodingCost(const DecodingCost&) = delete;
    DecodingCost& operator=(const DecodingCost&) = delete;
};

double costNow(const SlowCase& c, double seconds) {
    return c.onTimeFrom >= 0 && seconds * kFps >= c.onTimeFrom ? 0.0 : c.costFrames;
}

// A tone with no 10 ms of silence in it, so that a silent window is a gap.
void tone(std::int16_t* samples, int count, long long first) {
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(first + i) / clipwriter::kAudioSampleRate;
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 441 * t));
    }
}

std::string clip() {
    const clipwriter::ClipSettings settings{.width = 64,
                                            .height = 48,
                                            .fpsNum = kFps,
                                            .fpsDen = 1,
                                            .frames = kFrames,
                                            .audio = true,
                                            .sound = tone};
    return makeClip("slow-machine.avi", settings);
}

class SlowMachine : public ::testing::TestWithParam<SlowCase> {};

} // namespace

TEST_P(SlowMachine, PicturesGiveWay_inOrder_andTheEndIsExact) {
    const SlowCase& c = GetParam();
    // Set before the decode thread starts and kept until the stage has joined it; decoding
    // costs time from Play on.
    std::atomic<bool> playing{false};
    std::shared_ptr<media::engine::ManualClock> clock;
    DecodingCost cost([&] {
        if (!playing.load())
            return;
        if (const double frames = costNow(c, clock->seconds()); frames > 0)
            clock->advance(frames / kFps);
    });
    Stage stage;
    clock = stage.clock;
    stage.player->setFileName(clip());
    stage.player->Open();
    media::engine::Playback& engine = stage.player->engine();
    int finished = 0;
    QObject::connect(&engine, &media::engine::Playback::finished, [&] { ++finished; });
    stage.player->Play();
    playing.store(true);

    // The last fifth of the clip is on time in every case but the slow ones throughout:
    // there every picture is shown, and nothing is left out any more.
    constexpr int kCheckedFrom = kFrames * 4 / 5;
    const bool onTimeAtTheEnd = c.onTimeFrom >= 0 || c.costFrames == 0;
    std::optional<media::engine::Playback::DecoderSkipping> atCheck;
    int lastShown = -1;
    for (int step = 0; !engine.atEnd(); ++step) {
        ASSERT_LT(step, 100 * kFrames) << "the clip does not come to its end";
        ASSERT_TRUE(waitFor([&] { return engine.atEnd() || engine.decoderIdle(); }));
        const std::int64_t position = engine.position().value_or(-1);
        if (onTimeAtTheEnd && position >= kCheckedFrom && position < kFrames) {
            ASSERT_TRUE(waitFor([&] { return shownPatternIndex(*stage.player) == position; }))
                << "frame " << position << " is due, but " << shownPatternIndex(*stage.player)
                << " is shown";
            if (!atCheck)
                atCheck = engine.decoderSkipping();
        }
        const int shown = shownPatternIndex(*stage.player);
        EXPECT_GE(shown, lastShown) << "a picture came after a later one";
        lastShown = std::max(lastShown, shown);
        if (!engine.atEnd())
            clock->advance(1.0 / kFps);
    }

    EXPECT_EQ(engine.position(), kFrames);
    EXPECT_EQ(engine.frameCount(), kFrames);
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    const media::engine::Playback::DecoderSkipping skipping = engine.decoderSkipping();
    if (c.leavesOut) {
        EXPECT_GT(skipping.unreferencedOnly + skipping.keyOnly, 0)
            << "the decoder was never told to leave pictures out";
    } else {
        EXPECT_EQ(skipping.unreferencedOnly + skipping.keyOnly, 0)
            << "pictures on time were left out";
        EXPECT_EQ(engine.overtakenPictures(), 0);
    }
    if (c.costFrames >= 6.0) {
        EXPECT_GT(skipping.keyOnly, 0) << "far behind, the decoder still decoded every picture";
    }
    if (onTimeAtTheEnd) {
        ASSERT_TRUE(atCheck.has_value());
        EXPECT_FALSE(skipping.now) << "on time again, the decoder still leaves pictures out";
        EXPECT_EQ(skipping.unreferencedOnly, atCheck->unreferencedOnly);
        EXPECT_EQ(skipping.keyOnly, atCheck->keyOnly);
    }
}

namespace {

// The sound device of the pipeline test: it plays what the buffer holds as the clock
// passes, and takes the pictures due, as the presenter does.
class Device {
public:
    // Sound is played up to `endSeconds`, the clip's end.
    Device(media::engine::AudioBuffer& buffer, media::engine::FrameQueue& queue, int rate,
           double endSeconds)
        : buffer(buffer)
        , queue(queue)
        , rate(rate)
        , endSeconds(endSeconds) {}

    // On either thread: time passes.
    void advance(double seconds) {
        const std::lock_guard lock(mutex);
        now += seconds;
        const auto due = static_cast<std::int64_t>(std::floor(now * kFps + 1e-6));
        queue.noteDue(due);
        while (std::optional<media::engine::VideoFrame> frame = queue.popDue(due))
            queue.giveBack(std::move(frame->image));
        queue.resumeProducer();
        // Played the moment its time comes: what the buffer does not hold yet is a gap.
        const int window = rate / 100;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(window * buffer.bytesPerFrame()));
        const double played = std::min(now, endSeconds) * rate + 1e-6;
        while (static_cast<double>(windows + 1) * window <= played) {
            buffer.read(bytes.data(), window);
            ++windows;
            if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
                ++silent;
        }
    }
    double seconds() {
        const std::lock_guard lock(mutex);
        return now;
    }
    int silentWindows() {
        const std::lock_guard lock(mutex);
        return silent;
    }
    int playedWindows() {
        const std::lock_guard lock(mutex);
        return windows;
    }

private:
    media::engine::AudioBuffer& buffer;
    media::engine::FrameQueue& queue;
    const int rate;
    const double endSeconds;
    std::mutex mutex;
    double now = 0;
    int windows = 0;
    int silent = 0;
};

bool pollFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST_P(SlowMachine, SoundIsDecodedBeforeItsTime) {
    const SlowCase& c = GetParam();
    using namespace media::engine;
    const AudioFormat format{48000, 2, SampleFormat::S16};
    AudioBuffer buffer(format.bytesPerFrame(), format.rate, 0);
    PictureBounds bounds;
    bounds.set({64, 48});
    Pipeline pipeline(clip(), std::chrono::seconds(5), bounds, &buffer, format);
    FrameQueue queue(2);
    constexpr double kClipSeconds = static_cast<double>(kFrames) / kFps;
    Device device(buffer, queue, format.rate, kClipSeconds);
    DecodingCost cost([&] {
        if (const double frames = costNow(c, device.seconds()); frames > 0)
            device.advance(frames / kFps);
    });

    std::thread decoding([&] { pipeline.run(queue); });
    bool flowing = true;
    while (flowing && device.seconds() < kClipSeconds - 1e-6) {
        flowing = pollFor([&] { return queue.producerBlocked() || queue.ended(); });
        device.advance(1.0 / kFps);
    }
    if (!flowing) {
        pipeline.requestStop();
        queue.stop();
        buffer.stop();
    }
    decoding.join();
    ASSERT_TRUE(flowing) << "the decoder neither waits nor ends";

    EXPECT_EQ(queue.ended(), kFrames);
    EXPECT_EQ(device.playedWindows(), kFrames * 100 / kFps);
    EXPECT_EQ(device.silentWindows(), 0) << "the sound came after its time";
    const PictureSkipping skipping = pipeline.pictureSkipping();
    EXPECT_EQ(skipping.unreferencedOnly + skipping.keyOnly > 0, c.leavesOut);
}

INSTANTIATE_TEST_SUITE_P(Costs, SlowMachine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
