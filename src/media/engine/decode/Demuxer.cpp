#include "Demuxer.h"

#include "DeclaredFormat.h"
#include "Ffmpeg.h"
#include "KioskLog.h"
#include "OpenError.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace media::engine {

namespace {

// Enough for any AVI header and for the formats that must look at their first packets;
// small enough that a random file is refused quickly.
constexpr int kProbeBytes = 1 << 20;
constexpr std::int64_t kAnalyzeMicroseconds = 1'000'000;
// A damaged file can make the demuxer fail again and again while it resynchronises; past
// this many failures in a row the clip is taken to end there.
constexpr int kMaxReadFailures = 64;

std::int64_t toNs(Demuxer::Deadline deadline) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch())
        .count();
}

bool describedByHeader(const AVFormatContext* format) {
    if (format->ctx_flags & AVFMTCTX_NOHEADER)
        return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->width > 0 && p->height > 0 &&
            p->codec_id != AV_CODEC_ID_NONE)
            return true;
    }
    return false;
}

int bestVideoStream(AVFormatContext* format) {
    int best = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best >= 0 && !(format->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return best;
    // A cover picture is no video: take the first stream that is not one.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

Demuxer::Demuxer(const std::string& path, Deadline deadline) {
    checkFile(path);
    setDeadline(deadline);
    const AVIOInterruptCB callback{&Demuxer::interrupted, &interrupt};

    // Opened through our own I/O context so that the format is probed from the bytes with
    // no file name to lean on. The "file:" prefix keeps a colon in a name from being read
    // as a protocol.
    AVIOContext* rawIo = nullptr;
    const int err =
        ffmpeg().avio_open2(&rawIo, ("file:" + path).c_str(), AVIO_FLAG_READ, &callback, nullptr);
    if (err < 0)
        throwOpenError(path, describeError(err));
    io.reset(rawIo);
    openFormat(path);
}

Demuxer::Demuxer(Reader source, const std::string& name, Deadline deadline)
    : reader(std::move(source)) {
    setDeadline(deadline);
    constexpr int kBufferBytes = 1 << 15;
    auto* buffer = static_cast<unsigned char*>(ffmpeg().av_malloc(kBufferBytes));
    if (!buffer)
        throwOpenError(name, describeError(AVERROR(ENOMEM)));
    AVIOContext* rawIo = ffmpeg().avio_alloc_context(buffer, kBufferBytes, 0, &reader,
                                                     &Demuxer::readThunk, nullptr, nullptr);
    if (!rawIo) {
        ffmpeg().av_freep(&buffer);
        throwOpenError(name, describeError(AVERROR(ENOMEM)));
    }
    io = IoContextPtr(rawIo, IoContextDeleter{true});
    openFormat(name);
}

int Demuxer::readThunk(void* opaque, std::uint8_t* buffer, int size) {
    const int got = (*static_cast<Reader*>(opaque))(buffer, size);
    return got == 0 ? AVERROR_EOF : got; // FFmpeg reads 0 as "nothing yet", not the end
}

void Demuxer::openFormat(const std::string& path) {
    // FFmpeg's chatter about damaged or quaint files (packed B-frames, resyncs) is for a
    // developer's console, not a kiosk's; what matters reaches the user as an exception.
    // The load may throw, which it must do outside call_once: an exception out of it leaves
    // the flag taken under ThreadSanitizer (and some C libraries), and the next open hangs.
    const Ffmpeg& api = ffmpeg();
    static std::once_flag quiet;
    std::call_once(quiet, [&api] { api.av_log_set_level(AV_LOG_FATAL); });
    const AVIOInterruptCB callback{&Demuxer::interrupted, &interrupt};
    int err = 0;

    const AVInputFormat* inputFormat = nullptr;
    err = ffmpeg().av_probe_input_buffer2(io.get(), &inputFormat, "", nullptr, 0, kProbeBytes);
    if (err < 0 || !inputFormat)
        throwOpenError(path, pastDeadline() ? describeError(AVERROR_EXIT) : "not a video file");

    AVFormatContext* raw = ffmpeg().avformat_alloc_context();
    if (!raw)
        throwOpenError(path, describeError(AVERROR(ENOMEM)));
    raw->pb = io.get();
    raw->interrupt_callback = callback;
    raw->probesize = kProbeBytes;
    raw->max_analyze_duration = kAnalyzeMicroseconds;
    err = ffmpeg().avformat_open_input(&raw, path.c_str(), inputFormat, nullptr);
    if (err < 0) { // avformat_open_input has freed the context
        if (pastDeadline())
            throwOpenError(path, describeError(AVERROR_EXIT));
        // The content looked like a known format, so "not a video file" would mislead.
        if (err == AVERROR_INVALIDDATA || err == AVERROR_EOF)
            throwOpenError(path, "its header is damaged or incomplete");
        throwOpenError(path, describeError(err));
    }
    format.reset(raw);

    // Reading ahead to learn what the header already says costs an open several
    // milliseconds for nothing, so only headerless or incomplete files are analysed.
    if (!describedByHeader(format.get())) {
        err = ffmpeg().avformat_find_stream_info(format.get(), nullptr);
        if (err < 0)
            throwOpenError(path, describeError(pastDeadline() ? AVERROR_EXIT : err));
    }

    videoIndex = bestVideoStream(format.get());
    if (videoIndex < 0)
        throwOpenError(path, "not a video file");
    // What the header claims is checked before anything is sized from it (the picture's
    // size by the video decoder, which also checks every picture it makes).
    if (const auto why = frameRateRefusal(*videoStream()))
        throwOpenError(path, *why);
    audioIndex =
        ffmpeg().av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (audioIndex < 0) {
        audioIndex = -1;
    } else if (const auto why = soundRefusal(*format->streams[audioIndex]->codecpar)) {
        // The clip plays without it; its operators learn why.
        platform::kioskLog(QString::fromStdString(path + ": plays without sound: " + *why));
        audioIndex = -1;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != videoIndex && static_cast<int>(i) != audioIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
}

void Demuxer::checkFile(const std::string& filePath) {
    // Our own checks first: FFmpeg would open a directory or a pipe without complaint and
    // then fail (or wait) at the first read with a less helpful code.
    if (filePath.empty())
        throwOpenError(filePath, "no file name was given");
    struct stat info {};
    if (::stat(filePath.c_str(), &info) != 0) {
        const int e = errno;
        if (e == EACCES)
            throwOpenError(filePath, "permission denied");
        throwOpenError(filePath,
                       e == ENOENT || e == ENOTDIR ? "no such file" : describeError(AVERROR(e)));
    }
    if (S_ISDIR(info.st_mode))
        throwOpenError(filePath, "it is a directory");
    if (!S_ISREG(info.st_mode))
        throwOpenError(filePath, "it is not a regular file");
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        throwOpenError(filePath,
                       e == EACCES || e == EPERM ? "permission denied" : describeError(AVERROR(e)));
    }
    ::close(fd);
    if (info.st_size == 0)
        throwOpenError(filePath, "the file is empty");
}

std::optional<double> Demuxer::durationSeconds() const {
    const AVStream* video = videoStream();
    if (video->duration > 0 && video->time_base.num > 0)
        return video->duration * av_q2d(video->time_base);
    if (format->duration > 0)
        return static_cast<double>(format->duration) / AV_TIME_BASE;
    return std::nullopt;
}

std::optional<std::int64_t> Demuxer::statedVideoLength() const {
    // For AVI the stream length is the header's frame count (or, when the index is lost,
    // what a scan of the file found); other formats estimate theirs.
    const AVStream* video = videoStream();
    if (std::string_view(format->iformat->name) != "avi" || video->duration <= 0)
        return std::nullopt;
    return video->duration;
}

Demuxer::Read Demuxer::read(AVPacket* packet) {
    if (!format)
        return Read::End;
    for (int failures = 0; failures < kMaxReadFailures;) {
        const int err = ffmpeg().av_read_frame(format.get(), packet);
        if (err < 0) {
            // A file never answers "try again": a source that keeps doing so is as broken
            // as one that keeps failing, and is counted the same way.
            if (err == AVERROR_EOF || err == AVERROR_EXIT || interrupted(&interrupt) ||
                (err != AVERROR(EAGAIN) && ffmpeg().avio_feof(format->pb)))
                return Read::End;
            ++failures;
            continue;
        }
        if (packet->stream_index == videoIndex)
            return Read::Video;
        if (packet->stream_index == audioIndex)
            return Read::Audio;
        ffmpeg().av_packet_unref(packet);
    }
    return Read::End;
}

void Demuxer::release() {
    format.reset(); // before `io`, which it reads through
    io.reset();
}

void Demuxer::setDeadline(Deadline deadline) {
    interrupt.deadlineNs = toNs(deadline);
}

void Demuxer::clearDeadline() {
    interrupt.deadlineNs = 0;
}

bool Demuxer::pastDeadline() const {
    const std::int64_t deadline = interrupt.deadlineNs;
    return deadline != 0 && toNs(std::chrono::steady_clock::now()) > deadline;
}

void Demuxer::requestStop() {
    interrupt.stop = true;
}

int Demuxer::interrupted(void* opaque) {
    auto* state = static_cast<Interrupt*>(opaque);
    if (state->stop)
        return 1;
    const std::int64_t deadline = state->deadlineNs;
    return deadline != 0 && toNs(std::chrono::steady_clock::now()) > deadline ? 1 : 0;
}

} // namespace media::engine
