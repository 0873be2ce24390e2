#include "Pipeline.h"

#include "AudioDecoder.h"
#include "Demuxer.h"
#include "Ffmpeg.h"
#include "FrameConverter.h"
#include "FrameTimeline.h"
#include "Layout.h"
#include "OpenError.h"
#include "VideoDecoder.h"

#include <algorithm>
#include <vector>

namespace media::engine {

namespace {

AVRational rateOf(const AVStream* stream) {
    return frameRateOf(stream->avg_frame_rate, stream->r_frame_rate, stream->time_base);
}

std::int64_t timestampOf(const AVPacket* packet) {
    return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

QSize naturalSizeOf(const AVFrame* picture) {
    return naturalSize(picture->width, picture->height, picture->sample_aspect_ratio.num,
                       picture->sample_aspect_ratio.den);
}

} // namespace

// The FFmpeg side of a Pipeline. The open fills in `known`; the decode thread alone touches
// the rest afterwards.
struct Pipeline::Decoding {
    Decoding(const std::string& path, std::chrono::milliseconds timeout,
             const PictureBounds& bounds, AudioBuffer* audio, AudioFormat audioFormat,
             ClipFacts& known);

    void run(FrameQueue& queue);
    // Hands the decoder's pending pictures on; false once the queue has stopped.
    bool deliverPictures(FrameQueue& queue);
    QImage convert(const AVFrame* picture, FrameQueue* queue);

    Demuxer demuxer;
    VideoDecoder video;
    FrameTimeline timeline;
    FrameConverter converter;
    const PictureBounds& bounds;
    std::unique_ptr<AudioDecoder> audioDecoder;
    PacketPtr packet;
    std::vector<PacketPtr> earlySound; // sound read before the first picture
    std::size_t earlyBytes = 0;
    QImage firstPicture;
    bool videoDrained = false;
    // Pictures left unconverted in a row, and how many may be: enough to catch up, few
    // enough that a machine too slow for every picture still shows four a second.
    int overtakenInARow = 0;
    int maxOvertakenInARow = 1;
    std::atomic<std::int64_t> overtaken{0};
};

Pipeline::Pipeline(const std::string& path, std::chrono::milliseconds timeout,
                   const PictureBounds& bounds, AudioBuffer* audio, AudioFormat audioFormat)
    : decoding(std::make_unique<Decoding>(path, timeout, bounds, audio, audioFormat, known)) {}

Pipeline::~Pipeline() = default;

QImage Pipeline::takeFirstPicture() {
    return std::move(decoding->firstPicture);
}

std::int64_t Pipeline::overtakenPictures() const {
    return decoding->overtaken.load(std::memory_order_relaxed);
}

std::size_t Pipeline::earlySoundBytes() const {
    return decoding->earlyBytes;
}

void Pipeline::run(FrameQueue& queue) {
    decoding->run(queue);
}

void Pipeline::requestStop() {
    decoding->demuxer.requestStop();
}

Pipeline::Decoding::Decoding(const std::string& path, std::chrono::milliseconds timeout,
                             const PictureBounds& bounds, AudioBuffer* audio,
                             AudioFormat audioFormat, ClipFacts& known)
    : demuxer(path, std::chrono::steady_clock::now() + timeout)
    , video(demuxer.videoStream(), path)
    , timeline(demuxer.videoStream()->time_base, rateOf(demuxer.videoStream()))
    , bounds(bounds)
    , audioDecoder(audio ? AudioDecoder::create(demuxer.audioStream(), audioFormat, *audio, path)
                         : nullptr)
    , packet(ffmpeg().av_packet_alloc()) {
    if (!packet)
        throwOpenError(path, describeError(AVERROR(ENOMEM)));

    // Read up to the first picture. Sound read on the way is kept for the decode thread;
    // empty video packets before any picture stand for no frame.
    bool sawVideo = false;
    while (true) {
        const Demuxer::Read read = demuxer.read(packet.get());
        if (demuxer.pastDeadline())
            throwOpenError(path, describeError(AVERROR_EXIT));
        if (read == Demuxer::Read::End) {
            video.send(nullptr); // a decoder that holds pictures back gives them up now
            videoDrained = true;
        } else if (read == Demuxer::Read::Audio) {
            // A file may carry seconds of sound before its first picture (a badly
            // interleaved one, all of it). What is kept is held on the GUI thread until
            // the decode thread starts, so it is capped. The oldest is kept and the rest
            // dropped: the oldest is what plays with the first pictures, and the sound
            // past the cap is lost either way, since reading has moved beyond it.
            const auto bytes = static_cast<std::size_t>(std::max(packet->size, 0));
            if (audioDecoder && earlyBytes + bytes <= kEarlySoundBytes) {
                earlySound.emplace_back(ffmpeg().av_packet_clone(packet.get()));
                earlyBytes += bytes;
            }
            ffmpeg().av_packet_unref(packet.get());
            continue;
        } else {
            if (packet->size > 0) {
                sawVideo = true;
                video.send(packet.get());
            }
            ffmpeg().av_packet_unref(packet.get());
        }
        if (const AVFrame* picture = video.receive()) {
            timeline.picture(picture->best_effort_timestamp); // index 0
            if (audioDecoder && picture->best_effort_timestamp != AV_NOPTS_VALUE)
                audioDecoder->setOriginSeconds(picture->best_effort_timestamp *
                                               av_q2d(demuxer.videoStream()->time_base));
            known.pictureSize = naturalSizeOf(picture);
            firstPicture = convert(picture, nullptr);
            if (firstPicture.isNull())
                throwOpenError(path, "its pictures cannot be shown");
            break;
        }
        if (videoDrained)
            throwOpenError(path,
                           sawVideo ? "its video cannot be decoded" : "it has no video frames");
    }
    demuxer.clearDeadline();
    const AVRational rate = timeline.frameRate();
    known.frameRate = Rational{rate.num, rate.den};
    maxOvertakenInARow = std::max(1, static_cast<int>(known.frameRate.toDouble() / 4));
    known.durationSeconds = demuxer.durationSeconds();
    known.hasSound = audioDecoder != nullptr;
}

QImage Pipeline::Decoding::convert(const AVFrame* picture, FrameQueue* queue) {
    const PictureBounds::Reading area = bounds.read();
    const QSize size = devicePixels(drawnSize(naturalSizeOf(picture), area.size), area.ratio);
    QImage image = queue ? queue->takeImage(size) : QImage(size, QImage::Format_RGB32);
    if (image.isNull() || !converter.convert(picture, image))
        return {};
    // Painted through Qt, it covers its layout size at this ratio, pixel for pixel.
    image.setDevicePixelRatio(area.ratio);
    return image;
}

bool Pipeline::Decoding::deliverPictures(FrameQueue& queue) {
    while (const AVFrame* picture = video.receive()) {
        const std::int64_t index = timeline.picture(picture->best_effort_timestamp);
        if (!queue.waitForSpace())
            return false;
        // Sound first: a picture that a later one has overtaken by the clock would be
        // converted only to be thrown away, and the sound behind it in the file waits for
        // that. It still counts, as a repeat of the picture up, so the numbering, the
        // position and the end stay exact. A picture that cannot be converted counts too.
        QImage image;
        if (index < queue.lastDue() && overtakenInARow < maxOvertakenInARow) {
            ++overtakenInARow;
            overtaken.fetch_add(1, std::memory_order_relaxed);
        } else {
            overtakenInARow = 0;
            image = convert(picture, &queue);
        }
        if (!queue.push(VideoFrame{index, std::move(image)}))
            return false;
    }
    return true;
}

void Pipeline::Decoding::run(FrameQueue& queue) {
    if (!deliverPictures(queue))
        return;
    for (PacketPtr& early : earlySound) {
        if (audioDecoder && early && !audioDecoder->decode(early.get()))
            return;
    }
    earlySound.clear();

    while (!videoDrained) {
        const Demuxer::Read read = demuxer.read(packet.get());
        if (read == Demuxer::Read::End)
            break;
        bool more = true;
        if (read == Demuxer::Read::Audio) {
            if (audioDecoder)
                more = audioDecoder->decode(packet.get());
        } else if (packet->size == 0) {
            if (const auto index = timeline.repeat(timestampOf(packet.get())))
                more = queue.push(VideoFrame{*index, QImage()});
        } else {
            video.send(packet.get());
            more = deliverPictures(queue);
        }
        ffmpeg().av_packet_unref(packet.get());
        if (!more)
            return;
    }
    if (!videoDrained) {
        video.send(nullptr);
        videoDrained = true;
    }
    if (!deliverPictures(queue))
        return;
    if (audioDecoder && !audioDecoder->decode(nullptr))
        return;
    if (const auto length = demuxer.statedVideoLength())
        timeline.endAt(*length);
    demuxer.release(); // nothing more to read: the file is let go while the clip plays on
    queue.finish(timeline.count());
}

} // namespace media::engine
