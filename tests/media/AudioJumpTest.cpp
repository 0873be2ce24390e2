// A clip whose sound timestamps jump forward (a cut in the sound, a damaged file), read by
// the decoder while a device plays the sound only as far as the pictures have got, the
// way a device in step with the picture does. The decoder must never wait on sound far
// ahead: it is the one thread that also feeds the pictures, and waiting would hold them
// up until the device reached the jump, which it never would here.

#include "AudioBuffer.h"
#include "AudioFormat.h"
#include "FfmpegLoader.h"
#include "FrameQueue.h"
#include "MediaFixture.h"
#include "PictureBounds.h"
#include "Pipeline.h"

#include <gtest/gtest.h>

#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace mediatest;
using namespace media::engine;

namespace {

constexpr int kFrames = 40;
constexpr int kFps = 10;

// The clip writer's clip, copied packet by packet into Matroska (which keeps timestamps,
// unlike AVI) in the order read, with every sound packet from 1 s on moved 30 s later.
// Written without interleaving, so the far-ahead sound sits beside the pictures of its
// original time, as in the files that show the fault.
std::string jumpClip() {
    const clipwriter::ClipSettings settings{
        .width = 160, .height = 120, .fpsNum = kFps, .frames = kFrames};
    const std::string source = makeClip("jump-source.avi", settings);
    const std::string target = scratchDir() + "/jump.mkv";

    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, source.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(in, nullptr) < 0)
        throw std::runtime_error("cannot read " + source);
    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "matroska", target.c_str());
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out, nullptr);
        avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar);
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
        stream->avg_frame_rate = in->streams[i]->avg_frame_rate; // kept as the default duration
        stream->r_frame_rate = in->streams[i]->r_frame_rate;
    }
    if (avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(out, nullptr) < 0)
        throw std::runtime_error("cannot write " + target);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        const AVStream* from = in->streams[packet->stream_index];
        AVStream* to = out->streams[packet->stream_index];
        if (from->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && packet->pts != AV_NOPTS_VALUE &&
            packet->pts * av_q2d(from->time_base) >= 1.0) {
            const std::int64_t shift = av_rescale_q(30, AVRational{1, 1}, from->time_base);
            packet->pts += shift;
            packet->dts += shift;
        }
        av_packet_rescale_ts(packet, from->time_base, to->time_base);
        packet->pos = -1;
        av_write_frame(out, packet);
        av_packet_unref(packet);
    }
    av_write_trailer(out);
    av_packet_free(&packet);
    avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    return target;
}

} // namespace

TEST(AudioJump, SoundJumpingForward_neverHoldsUpThePictures) {
    loadFfmpeg();
    const std::string path = jumpClip();
    const AudioFormat format{48000, 2, SampleFormat::S16};
    AudioBuffer buffer(format.bytesPerFrame(), format.rate, 0);
    PictureBounds bounds;
    bounds.set(QSize(160, 120));
    Pipeline pipeline(path, std::chrono::milliseconds(5000), bounds, &buffer, format);
    ASSERT_TRUE(pipeline.facts().hasSound);
    FrameQueue queue(4);
    std::thread decoder([&] { pipeline.run(queue); });

    std::vector<std::uint8_t> sink;
    std::int64_t pictures = 1; // the first came with the open
    const bool all = waitFor(
        [&] {
            while (const auto frame = queue.pop()) {
                pictures = frame->index + 1;
                // The device plays up to the end of the picture just taken.
                const std::int64_t due = pictures * format.rate / kFps - buffer.readPosition();
                if (due > 0) {
                    sink.resize(static_cast<std::size_t>(due * format.bytesPerFrame()));
                    buffer.read(sink.data(), due);
                }
            }
            return queue.ended().has_value();
        },
        20000);
    queue.stop();
    buffer.stop();
    pipeline.requestStop();
    decoder.join();
    ASSERT_TRUE(all) << "the pictures stopped at " << pictures;
    // Every picture came (Matroska's stated length, which the far sound stretches, is
    // another matter: the count it ends at is not what this is about).
    EXPECT_EQ(pictures, kFrames);
}
