#pragma once
// VideoDecoder: the video stream's decoder (chosen from the codec the stream's format
// header names; for AVI that is the BITMAPINFOHEADER's compression, not the stream
// header's handler) and its pictures.
//
// Threads: used by one thread at a time: the GUI thread while an open decodes the first
// picture, then the decode thread alone.

#include "FfmpegHandles.h"

#include <string>

namespace media::engine {

class VideoDecoder {
public:
    // Throws Exception "Cannot open PATH: ..." when there is no decoder for the stream or
    // its pictures would be absurdly large (DeclaredFormat.h). Pictures decoded at such a
    // size (a damaged picture header) are skipped.
    VideoDecoder(const AVStream* stream, const std::string& path);

    // Hands a packet to the decoder; nullptr starts draining at the end of the stream.
    // A packet the decoder refuses (damaged data) is dropped: the clip plays on.
    void send(const AVPacket* packet);
    // The next decoded picture, or nullptr when the decoder needs more input. The frame
    // stays valid until the next call.
    const AVFrame* receive();

private:
    CodecContextPtr context;
    FramePtr frame;
};

} // namespace media::engine
