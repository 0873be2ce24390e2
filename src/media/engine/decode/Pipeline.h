#pragma once
// Pipeline: the decoding side of one open clip. Packets from the Demuxer go to the
// VideoDecoder; its pictures are numbered by the FrameTimeline, converted by the
// FrameConverter at the size PictureBounds allows and queued in the FrameQueue; sound
// packets go to the AudioDecoder and on into the AudioBuffer.
//
// Threads: constructed on the GUI thread by an open, which reads up to the first picture
// (throwing if there is none) and copies out everything the GUI thread will ask about the
// clip (its facts); run() then goes on from there on the decode thread, which alone
// touches every other member until it returns. The facts are never written after the
// constructor, so the GUI thread reads them without a lock while the decode thread works.
// requestStop() may be called from any thread: it interrupts a blocked read;
// FrameQueue::stop() wakes the one other place run() can wait (the sound buffer never
// makes it wait; AudioBuffer::stop() ends it).
//
// This header is the decoding library's face and names none of FFmpeg's types: the
// demuxer, the decoders, the timeline and the converter live in Pipeline.cpp.

#include "AudioBuffer.h"
#include "AudioFormat.h"
#include "FrameQueue.h"
#include "PictureBounds.h"
#include "Rational.h"

#include <QImage>
#include <QSize>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace media::engine {

// What the GUI thread may know about an open clip: read once, during the open.
struct ClipFacts {
    QSize pictureSize; // natural size
    Rational frameRate{0, 1};
    std::optional<double> durationSeconds; // the container's idea, when it states one
    bool hasSound = false;                 // sound that is decoded for the output
};

// How far the decoder has gone to keep up with the clock: picture packets it was handed
// while told to leave out the pictures nothing refers to, then while told to decode key
// pictures alone, and whether it leaves any out now.
struct PictureSkipping {
    std::int64_t unreferencedOnly = 0;
    std::int64_t keyOnly = 0;
    bool now = false;
};

class Pipeline {
public:
    // Sound read before the first picture is kept for the decode thread up to this many
    // bytes (see the constructor for what happens past it).
    static constexpr std::size_t kEarlySoundBytes = std::size_t{1} << 20;

    // Opens `path` and decodes its first picture, giving up after `timeout`. `audio`,
    // when given, receives the clip's sound in `audioFormat`. Throws Exception.
    Pipeline(const std::string& path, std::chrono::milliseconds timeout,
             const PictureBounds& bounds, AudioBuffer* audio, AudioFormat audioFormat);
    ~Pipeline();

    // The first picture (index 0), converted to be shown.
    QImage takeFirstPicture();
    // Any thread, any time: copies made by the constructor.
    const ClipFacts& facts() const { return known; }
    // Bytes of sound read before the first picture and held for the decode thread (before
    // run(); a test's measure of the cap).
    std::size_t earlySoundBytes() const;
    // Any thread: pictures decoded but not converted, because a later one was already due by
    // the clock when their turn came (FrameQueue::lastDue()).
    std::int64_t overtakenPictures() const;
    // Any thread: see PictureSkipping.
    PictureSkipping pictureSkipping() const;

    // Decode thread: everything after the first picture, until the end or a stop.
    void run(FrameQueue& queue);
    void requestStop();

private:
    struct Decoding;

    ClipFacts known; // written by Decoding's constructor, before anything reads it
    std::unique_ptr<Decoding> decoding;
};

} // namespace media::engine
