#include "Engine.h"

#include "CaptionReader.h"
#include "DecodeThread.h"
#include "FrameQueue.h"
#include "PictureBounds.h"
#include "Pipeline.h"

#include <condition_variable>
#include <mutex>

namespace media::engine {

namespace {
constexpr std::chrono::milliseconds kOpenTimeout{5000};
// The count needs every picture decoded, not seen: converted this small, a picture costs
// next to nothing beside its decoding.
constexpr QSize kCountingSize{32, 24};
} // namespace

std::optional<std::int64_t> countFrames(const std::string& path, std::stop_token stop,
                                        double* framesPerSecond) {
    // What the decode thread uses, kept alive by it should it be left behind, stuck.
    struct Counting {
        PictureBounds bounds;
        FrameQueue queue{2};
        std::unique_ptr<Pipeline> pipeline;
    };
    auto counting = std::make_shared<Counting>();
    counting->bounds.set(kCountingSize);
    counting->pipeline =
        std::make_unique<Pipeline>(path, kOpenTimeout, counting->bounds, nullptr, AudioFormat{});
    FrameQueue& queue = counting->queue;
    Pipeline& pipeline = *counting->pipeline;
    (void)pipeline.takeFirstPicture();
    if (framesPerSecond)
        *framesPerSecond = pipeline.facts().frameRate.toDouble();

    std::mutex mutex;
    std::condition_variable delivered;
    bool woken = false;
    queue.setWakeup([&] {
        std::lock_guard lock(mutex);
        woken = true;
        delivered.notify_one();
    });
    DecodeThread decoder(counting, pipeline, queue, nullptr);
    const std::stop_callback onStop(stop, [&] {
        queue.stop();
        std::lock_guard lock(mutex);
        delivered.notify_one();
    });
    // The frames are taken as fast as they come; the count is the one a player reaches at
    // rest, since both read it from the same end of the same queue.
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(mutex);
            woken = false;
        }
        if (auto frame = queue.pop()) {
            queue.giveBack(std::move(frame->image));
            continue;
        }
        if (const auto count = queue.ended())
            return count;
        std::unique_lock lock(mutex);
        delivered.wait(lock, [&] { return woken || stop.stop_requested(); });
    }
    return std::nullopt;
}

CaptionCheck checkCaptions(const std::string& path, std::string_view language,
                           std::stop_token stop) {
    const CaptionSource source = readCaptions(path, language, stop);
    return {source.path, source.track.size(), source.track.lastEndSeconds(), source.problem};
}

} // namespace media::engine
