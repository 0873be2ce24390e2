#pragma once
// VideoDecoder: the video stream's decoder (chosen from the codec the stream's format
// header names; for AVI that is the BITMAPINFOHEADER's compression, not the stream
// header's handler) and its pictures.
//
// Threads: used by one thread at a time: the GUI thread while an open decodes the first
// picture, then the decode thread alone.

#include "FfmpegHandles.h"

#include <functional>
#include <string>

namespace media::engine {

// What the decoder leaves out, from nothing to all but the pictures a stream can be
// entered at (FFmpeg's AVDISCARD_DEFAULT, _NONREF, _NONKEY).
enum class PictureSkip { None, Unreferenced, AllButKey };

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

    // From the next packet on, pictures of this kind are not decoded at all (they never
    // come out of receive()). Taken by the codec's frame threads as each packet goes in.
    void setSkip(PictureSkip skip);
    PictureSkip skip() const { return skipping; }

private:
    CodecContextPtr context;
    FramePtr frame;
    PictureSkip skipping = PictureSkip::None;
};

// Test seam: called on the decoding thread for each picture a decoder puts out, before it
// is handed on, as if decoding it had taken that long (a test's clock moved by it). Empty:
// nothing is called. Set only while no clip decodes.
void setPictureDecodedHookForTests(std::function<void()> hook);

} // namespace media::engine
