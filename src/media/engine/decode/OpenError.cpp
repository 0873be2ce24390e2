/*
 * Builds the messages an open failure throws. throwOpenError joins the path and a reason into one
 * Exception, and describeError supplies plain reasons for FFmpeg error codes, falling back to
 * FFmpeg's own text for codes it does not name.
 */
#include "OpenError.h"

#include "Exception.h"
#include "Ffmpeg.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace media::engine {

void throwOpenError(const std::string& path, const std::string& reason) {
    throw Exception("Cannot open " + path + ": " + reason);
}

std::string describeError(int averror) {
    switch (averror) {
    case AVERROR(ENOENT):
        return "no such file";
    case AVERROR(EACCES):
    case AVERROR(EPERM):
        return "permission denied";
    case AVERROR(EISDIR):
        return "it is a directory";
    case AVERROR(ENOMEM):
        return "not enough memory";
    case AVERROR(EIO):
        return "the file could not be read";
    // An end of file met while opening is reported like data that cannot be parsed: both leave no
    // video to show.
    case AVERROR_INVALIDDATA:
    case AVERROR_EOF:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
        return "not a video file";
    case AVERROR_EXIT:
        return "reading it took too long";
    case AVERROR_PATCHWELCOME:
    case AVERROR(ENOSYS):
        return "it uses a feature this player does not support";
    default:
        break;
    }
    // The buffer starts zeroed, so text is an empty string, not stray bytes, if av_strerror writes
    // nothing into it.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(averror, text, sizeof text);
    return std::string("the file could not be read (") + text + ")";
}

} // namespace media::engine
