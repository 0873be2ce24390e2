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
#include <cmath>
#include <deque>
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
    // What the decoder leaves out from now on, for a picture `behind` frames after the
    // one due by the clock.
    void keepUp(std::int64_t behind);
    // One picture packet (an empty one is a repeat) to the decoder and its pictures on;
    // false once the queue has stopped.
    bool decodePicturePacket(const AVPacket* picture, FrameQueue& queue);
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
    // Frames behind the clock at which the decoder starts to leave out pictures nothing
    // refers to (a quarter second: what conversion alone cannot win back), and at which it
    // decodes key pictures alone (half a second, half the sound read ahead: not even that
    // keeps up); set with the rate.
    std::int64_t lateFrames = 1;
    std::int64_t farFrames = 2;
    std::atomic<std::int64_t> unreferencedOnly{0};
    std::atomic<std::int64_t> keyOnly{0};
    std::atomic<bool> skipping{false};
    bool toTheEnd = false; // the file is read to its end: nothing more is left out
    // How far the file is read ahead of the pictures decoded: a second of picture packets
    // (set with the rate), and never more bytes than these.
    static constexpr std::size_t kReadAheadBytes = std::size_t{32} << 20;
    std::size_t readAheadPackets = 1;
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

PictureSkipping Pipeline::pictureSkipping() const {
    return {decoding->unreferencedOnly.load(std::memory_order_relaxed),
            decoding->keyOnly.load(std::memory_order_relaxed),
            decoding->skipping.load(std::memory_order_relaxed)};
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
    lateFrames = maxOvertakenInARow;
    readAheadPackets = static_cast<std::size_t>(
        std::clamp<long long>(std::llround(known.frameRate.toDouble()), 1, 1000));
    farFrames =
        std::max<std::int64_t>(2 * lateFrames, std::llround(known.frameRate.toDouble() / 2));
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

void Pipeline::Decoding::keepUp(std::int64_t behind) {
    // Sound first, a step further: a machine that cannot even decode every picture in time
    // leaves out first those no other picture is decoded from, then all but the key
    // pictures, until a picture comes out on time again. The frames left out are gaps the
    // position moves through, as through a repeat, so it and the end stay exact.
    // A key picture that comes out less far behind goes back to decoding what others are
    // decoded from: key pictures alone would leap past the picture due.
    PictureSkip skip = video.skip();
    if (behind <= 0 || toTheEnd)
        skip = PictureSkip::None;
    else if (behind >= farFrames)
        skip = PictureSkip::AllButKey;
    else if (behind >= lateFrames || skip == PictureSkip::AllButKey)
        skip = PictureSkip::Unreferenced;
    video.setSkip(skip);
    skipping.store(skip != PictureSkip::None, std::memory_order_relaxed);
}

bool Pipeline::Decoding::deliverPictures(FrameQueue& queue) {
    while (const AVFrame* picture = video.receive()) {
        const std::int64_t index = timeline.picture(picture->best_effort_timestamp);
        // Judged as the picture comes out, before any wait for room: how late decoding
        // runs, not how full the queue is.
        if (const std::int64_t due = queue.lastDue(); due >= 0)
            keepUp(due - index);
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

bool Pipeline::Decoding::decodePicturePacket(const AVPacket* picture, FrameQueue& queue) {
    if (picture->size == 0) {
        if (const auto index = timeline.repeat(timestampOf(picture)))
            return queue.push(VideoFrame{*index, QImage()});
        return true;
    }
    if (video.skip() != PictureSkip::None)
        (video.skip() == PictureSkip::AllButKey ? keyOnly : unreferencedOnly)
            .fetch_add(1, std::memory_order_relaxed);
    video.send(picture);
    return deliverPictures(queue);
}

void Pipeline::Decoding::run(FrameQueue& queue) {
    if (!deliverPictures(queue))
        return;
    for (PacketPtr& early : earlySound) {
        if (audioDecoder && early && !audioDecoder->decode(early.get()))
            return;
    }
    earlySound.clear();

    // Sound first: the file is read ahead of the pictures being decoded by up to a second
    // of picture packets, and the sound met on the way is decoded at once. In file order a
    // picture that takes long to decode holds up the sound behind it; this way the sound
    // is a second early, and a machine that decodes pictures late breaks no sound until
    // they are that late, by which time the decoder leaves pictures out (keepUp()).
    std::deque<PacketPtr> ahead;
    std::size_t aheadBytes = 0;
    bool readAll = videoDrained;
    while (true) {
        while (!readAll && ahead.size() < readAheadPackets && aheadBytes < kReadAheadBytes) {
            const Demuxer::Read read = demuxer.read(packet.get());
            if (read == Demuxer::Read::End) {
                readAll = true;
                // The last second of pictures is decoded whole, its sound being all in:
                // the last picture's timestamp is what makes the frame count (a left-out
                // one would end the clip short), and nothing waits behind it any more.
                toTheEnd = true;
                video.setSkip(PictureSkip::None);
                skipping.store(false, std::memory_order_relaxed);
            } else if (read == Demuxer::Read::Audio) {
                const bool more = !audioDecoder || audioDecoder->decode(packet.get());
                ffmpeg().av_packet_unref(packet.get());
                if (!more)
                    return;
            } else {
                PacketPtr kept(ffmpeg().av_packet_clone(packet.get()));
                ffmpeg().av_packet_unref(packet.get());
                if (!kept)
                    continue; // out of memory: this picture is lost, as a damaged one is
                aheadBytes += static_cast<std::size_t>(std::max(kept->size, 0));
                ahead.push_back(std::move(kept));
            }
        }
        if (ahead.empty())
            break;
        const PacketPtr next = std::move(ahead.front());
        ahead.pop_front();
        aheadBytes -= static_cast<std::size_t>(std::max(next->size, 0));
        if (!decodePicturePacket(next.get(), queue))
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
