/*
 * Finds and reads the captions for a clip. The caption files beside the clip's name, and beside
 * the file a link points to, are tried first. If none of them exists, the first text subtitle
 * stream inside the clip is used, preferring the asked-for language. Each source is opened with
 * FFmpeg's demuxer, which is stopped through the stop token. Its subtitle packets are decoded into
 * cues, and ASS markup is flattened to plain words. Failures are thrown, then kept by readCaptions
 * as a problem string, which logCaptionProblem writes to the kiosk's log.
 */
#include "CaptionReader.h"

#include "Exception.h"
#include "Ffmpeg.h"
#include "FfmpegHandles.h"
#include "KioskLog.h"
#include "OpenError.h"

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

namespace media::engine {

namespace {

// A caption file is words and times: anything this large is not one, and reading it would
// only hold memory for nothing.
constexpr std::uintmax_t kMaxCaptionFileBytes = 4u << 20;

// A caption file suffix and the demuxer that reads it; kCaptionFiles's order (.vtt, .srt, .ass) is
// the order the candidates beside a clip are tried.
struct Extension {
    const char* suffix;
    const char* demuxer; // FFmpeg's short name for the format
};
constexpr std::array<Extension, 3> kCaptionFiles{{
    {".vtt", "webvtt"},
    {".srt", "srt"},
    {".ass", "ass"},
}};

// Only these subtitle codecs count as captions; a subtitle stream of any other codec is passed
// over by chooseStream.
constexpr std::array<AVCodecID, 7> kTextCodecs{
    AV_CODEC_ID_WEBVTT, AV_CODEC_ID_SUBRIP,   AV_CODEC_ID_SRT, AV_CODEC_ID_ASS,
    AV_CODEC_ID_SSA,    AV_CODEC_ID_MOV_TEXT, AV_CODEC_ID_TEXT};

bool isTextSubtitle(const AVCodecParameters* p) {
    if (p->codec_type != AVMEDIA_TYPE_SUBTITLE)
        return false;
    for (AVCodecID id : kTextCodecs)
        if (p->codec_id == id)
            return true;
    return false;
}

// FFmpeg polls this during blocking reads; returning 1 aborts the open or read under way, so a
// stop request ends it early. `opaque` is the caller's stop token, which outlives the format
// context in every caller here.
int interrupted(void* opaque) {
    return static_cast<const std::stop_token*>(opaque)->stop_requested() ? 1 : 0;
}

// Opens `path` with the demuxer named (or probed, with none), no further than the header.
FormatContextPtr openFormat(const std::string& path, const char* demuxer,
                            const std::stop_token& stop) {
    const Ffmpeg& api = ffmpeg();
    const AVInputFormat* format = nullptr;
    if (demuxer) {
        format = api.av_find_input_format(demuxer);
        if (!format)
            throwOpenError(path, std::string("this FFmpeg has no ") + demuxer + " reader");
    }
    AVFormatContext* raw = api.avformat_alloc_context();
    if (!raw)
        throwOpenError(path, describeError(AVERROR(ENOMEM)));
    // The callback takes a plain void pointer, hence the const_cast; the token is only read
    // through it.
    raw->interrupt_callback = {&interrupted, const_cast<std::stop_token*>(&stop)};
    // The "file:" prefix makes FFmpeg take the path as a local file, so a name containing a colon
    // is not read as some other protocol.
    const int err = api.avformat_open_input(&raw, ("file:" + path).c_str(), format, nullptr);
    if (err < 0) // the context is freed by the failed open
        throwOpenError(path, err == AVERROR_INVALIDDATA ? "not a caption file we can read"
                                                        : describeError(err));
    return FormatContextPtr(raw);
}

// Multiplied in double before dividing, so no integer division truncates: 90000 in a 1/90000 base
// gives 1.0.
double toSeconds(std::int64_t value, AVRational base) {
    return static_cast<double>(value) * base.num / base.den;
}

// Every cue of stream `index`, timed from `zeroSeconds`.
CaptionTrack decodeStream(const std::string& path, AVFormatContext* format, int index,
                          double zeroSeconds, const std::stop_token& stop) {
    const Ffmpeg& api = ffmpeg();
    AVStream* stream = format->streams[index];
    const AVCodec* codec = api.avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throwOpenError(path, "this FFmpeg cannot decode its captions");
    CodecContextPtr context(api.avcodec_alloc_context3(codec));
    if (!context || api.avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        throwOpenError(path, describeError(AVERROR(ENOMEM)));
    context->pkt_timebase = stream->time_base;
    if (const int err = api.avcodec_open2(context.get(), codec, nullptr); err < 0)
        throwOpenError(path, describeError(err));
    // Discarding every other stream lets the demuxer skip their packets, so the loop below mostly
    // sees this stream's.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL;

    std::vector<Cue> cues;
    PacketPtr packet(api.av_packet_alloc());
    if (!packet)
        throwOpenError(path, describeError(AVERROR(ENOMEM)));
    while (!stop.stop_requested() && api.av_read_frame(format, packet.get()) >= 0) {
        // A packet with no timestamp cannot be placed in time, so it is skipped undecoded.
        if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
            AVSubtitle subtitle{};
            int got = 0;
            if (api.avcodec_decode_subtitle2(context.get(), &subtitle, &got, packet.get()) >= 0 &&
                got) {
                // Example: pts 5000 in a 1/1000 base with zeroSeconds 2.0 gives at = 3.0; a
                // start_display_time of 500 ms starts the cue at 3.5.
                const double at = toSeconds(packet->pts, stream->time_base) - zeroSeconds;
                Cue cue;
                cue.startSeconds = at + subtitle.start_display_time / 1000.0;
                // The end comes from the packet's duration when it has one. Otherwise it comes
                // from end_display_time when that lies after the start and is not UINT32_MAX.
                // Otherwise it is left at Cue's default.
                if (packet->duration > 0)
                    cue.endSeconds = at + toSeconds(packet->duration, stream->time_base);
                else if (subtitle.end_display_time > subtitle.start_display_time &&
                         subtitle.end_display_time != UINT32_MAX)
                    cue.endSeconds = at + subtitle.end_display_time / 1000.0;
                // Each rectangle's words are joined by newlines. ASS text is preferred and
                // flattened, and a rectangle with no words adds nothing; a cue is kept even when
                // it ends with no words.
                for (unsigned r = 0; r < subtitle.num_rects; ++r) {
                    const AVSubtitleRect* rect = subtitle.rects[r];
                    QString words;
                    if (rect->ass)
                        words = plainCaptionText(QString::fromUtf8(rect->ass));
                    else if (rect->text)
                        words = QString::fromUtf8(rect->text);
                    if (words.isEmpty())
                        continue;
                    if (!cue.text.isEmpty())
                        cue.text += QLatin1Char('\n');
                    cue.text += words;
                }
                api.avsubtitle_free(&subtitle);
                cues.push_back(std::move(cue));
            }
        }
        // Every packet read is released, this stream's or not, before the next read reuses it.
        api.av_packet_unref(packet.get());
    }
    return CaptionTrack(std::move(cues));
}

// Matched by suffix, case-sensitively; with no match the demuxer is left to FFmpeg's probing.
const char* demuxerFor(const std::string& path) {
    for (const Extension& e : kCaptionFiles)
        if (path.ends_with(e.suffix))
            return e.demuxer;
    return nullptr;
}

// The clip's text subtitle stream in `language`, or its first one; -1 with none.
int chooseStream(AVFormatContext* format, std::string_view language) {
    // A stream whose language tag equals `language` wins at once. Otherwise the first text
    // subtitle stream is chosen, and -1 means there is none.
    int first = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (!isTextSubtitle(s->codecpar))
            continue;
        if (first < 0)
            first = static_cast<int>(i);
        const AVDictionaryEntry* tag = ffmpeg().av_dict_get(s->metadata, "language", nullptr, 0);
        if (tag && tag->value && language == tag->value)
            return static_cast<int>(i);
    }
    return first;
}

// The time of the clip's first picture, from which the engine counts the clip's clock.
double pictureZero(AVFormatContext* format) {
    // The first video stream with a start time that is not attached cover art. Stream cues are
    // timed from it so they line up with the engine's clock; it is 0 when there is none.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && s->start_time != AV_NOPTS_VALUE &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return toSeconds(s->start_time, s->time_base);
    }
    return 0.0;
}

} // namespace

std::vector<std::string> captionFilesFor(const std::string& clipPath) {
    // Beside the clip's name first, then beside the file it links to: a package's clip
    // names are links into the site's own directory, where its author puts the captions.
    std::vector<std::filesystem::path> clips{clipPath};
    // The error_code overloads never throw: if the link cannot be resolved, only the clip's own
    // name is searched.
    std::error_code error;
    if (std::filesystem::is_symlink(clipPath, error)) {
        const std::filesystem::path target = std::filesystem::canonical(clipPath, error);
        if (!error)
            clips.push_back(target);
    }
    std::vector<std::string> files;
    for (const std::filesystem::path& clip : clips) {
        for (const Extension& e : kCaptionFiles) {
            std::filesystem::path file = clip;
            // For "dir/clip.mp4" this gives dir/clip.vtt, .srt, then .ass. A name already ending
            // in that suffix would equal the clip itself and is left out.
            file.replace_extension(e.suffix);
            if (file != clip)
                files.push_back(file.string());
        }
    }
    return files;
}

QString plainCaptionText(const QString& assEvent) {
    // The words are the ninth field; the eight before them never hold a comma.
    qsizetype at = 0;
    // Skips past eight commas to the ninth field. For "0,0,Default,,0,0,0,,Hello\Nworld" the words
    // are "Hello\Nworld". If there are fewer than eight commas, the whole string is taken as the
    // words.
    for (int field = 0; field < 8 && at >= 0; ++field) {
        at = assEvent.indexOf(QLatin1Char(','), at);
        if (at >= 0)
            ++at;
    }
    const QString words = at >= 0 ? assEvent.mid(at) : assEvent;
    QString plain;
    plain.reserve(words.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QChar c = words[i];
        // An override block "{...}" is dropped whole; a "{" with no closing "}" stays as text.
        if (c == QLatin1Char('{')) {
            const qsizetype close = words.indexOf(QLatin1Char('}'), i);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        // "\N" and "\n" become a newline and "\h" a space; any other backslash is kept as written.
        if (c == QLatin1Char('\\') && i + 1 < words.size()) {
            const QChar next = words[i + 1];
            if (next == QLatin1Char('N') || next == QLatin1Char('n')) {
                plain += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('h')) {
                plain += QLatin1Char(' ');
                ++i;
                continue;
            }
        }
        plain += c;
    }
    // Trimming removes the whitespace and newlines left at either end, for instance by a block or
    // a break at the edge.
    return plain.trimmed();
}

CaptionTrack readCaptionFile(const std::string& path, std::stop_token stop) {
    std::error_code error;
    // Size checks come before any open: an unreadable size, an empty file, or more than 4 MiB (4
    // << 20 bytes) is refused at once.
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error)
        throwOpenError(path, "it cannot be read");
    if (bytes == 0)
        throwOpenError(path, "it is empty");
    if (bytes > kMaxCaptionFileBytes)
        throwOpenError(path, "it is too large to be a caption file");
    FormatContextPtr format = openFormat(path, demuxerFor(path), stop);
    const int index = chooseStream(format.get(), {});
    if (index < 0)
        throwOpenError(path, "not a caption file we can read");
    CaptionTrack track = decodeStream(path, format.get(), index, 0.0, stop);
    // An empty track counts as a failure only when reading was not stopped; a stopped read returns
    // whatever it gathered.
    if (track.empty() && !stop.stop_requested())
        throwOpenError(path, "it holds no caption");
    return track;
}

CaptionSource readCaptions(const std::string& clipPath, std::string_view language,
                           std::stop_token stop) {
    CaptionSource source;
    // The first regular file that reads is returned. A file that fails leaves its path and problem
    // in `source`, and the next candidate is tried.
    for (const std::string& file : captionFilesFor(clipPath)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        source.path = file;
        try {
            source.track = readCaptionFile(file, stop);
            return source;
        } catch (const Exception& e) {
            source.problem = e.what();
        }
    }
    // Once any caption file beside the clip has failed, the clip's own stream is not consulted, so
    // that file's problem is what gets reported.
    if (!source.problem.empty())
        return source; // a damaged file beside the clip is what its author meant to show
    // Errors in opening the clip are swallowed here; the source then comes back with whatever was
    // set before the error.
    try {
        FormatContextPtr format = openFormat(clipPath, nullptr, stop);
        const int index = chooseStream(format.get(), language);
        if (index < 0)
            return source;
        source.path = clipPath;
        source.track = decodeStream(clipPath, format.get(), index, pictureZero(format.get()), stop);
        // Built with the "Cannot open PATH: " prefix, so logCaptionProblem strips it like any
        // thrown reason.
        if (source.track.empty() && !stop.stop_requested())
            source.problem = "Cannot open " + clipPath + ": its caption stream holds no caption";
    } catch (const Exception&) {
        // The clip's own open says what is wrong with the clip; its captions say nothing.
    }
    return source;
}

// Nothing is logged without a problem. The leading "Cannot open PATH: " is stripped because the
// log line already names the file.
void logCaptionProblem(const CaptionSource& source) {
    if (source.problem.empty())
        return;
    std::string reason = source.problem;
    const std::string prefix = "Cannot open " + source.path + ": ";
    if (reason.starts_with(prefix))
        reason = reason.substr(prefix.size());
    platform::kioskLog(
        QStringLiteral("Captions %1 cannot be used (%2); the clip plays without them")
            .arg(QString::fromStdString(source.path), QString::fromStdString(reason)));
}

} // namespace media::engine
