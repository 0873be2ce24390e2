#pragma once
// Small surgery on AVI files written by the clip writer, to make the odd and the broken
// files the player must cope with: empty "repeat the previous frame" chunks, an unknown
// codec, absurd dimensions, rates and channel counts, a scrambled index.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace riff {

// Offsets of the video frame chunks ("00dc" / "00db") inside the movi list, in order.
std::vector<qsizetype> videoChunks(const QByteArray& file);

// Turns the given video frames into empty chunks (size 0, followed by a JUNK chunk over
// the old data, so nothing else moves) and marks them empty in the idx1 index too.
void emptyVideoFrames(QByteArray& file, const std::vector<int>& frames);

// Writes `fourcc` as the video stream's handler and its bitmap header's compression.
void setVideoFourcc(QByteArray& file, const char (&fourcc)[5]);

// Writes `width` x `height` into the main header and the video stream's bitmap header.
void setVideoSize(QByteArray& file, std::uint32_t width, std::uint32_t height);

// Writes the video stream header's rate and scale: rate / scale frames a second.
void setVideoRate(QByteArray& file, std::uint32_t rate, std::uint32_t scale);

// Writes the sound stream's sample rate (its WAVEFORMATEX's samples a second) or its
// channel count, and nothing else: what a header damaged in one field says.
void setSoundRate(QByteArray& file, std::uint32_t rate);
void setSoundChannels(QByteArray& file, std::uint16_t channels);

// Overwrites the idx1 index's offsets and sizes with seeded noise.
void scrambleIndex(QByteArray& file, std::uint32_t seed);

// Offset just past the "movi" list's header: where the first frame chunk begins.
qsizetype moviStart(const QByteArray& file);

// Moves every sound chunk ("01wb") of the movi list before the first video chunk and
// turns the idx1 index into a JUNK chunk, so that a reader meets all the sound first, as
// in a file written without interleaving.
void moveSoundFirst(QByteArray& file);

// The video chunks' payloads one after the other: the clip's bare video stream (for
// MPEG-4, an elementary stream any MPEG-4 reader takes).
QByteArray videoStream(const QByteArray& file);

} // namespace riff
