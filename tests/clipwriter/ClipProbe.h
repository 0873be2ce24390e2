#pragma once
// Reads a written clip back with FFmpeg, independently of the writer: what the AVI header
// says, which video timestamps the packets carry, how many frames really decode, and
// which test-pattern index each decoded picture shows.

#include <string>
#include <vector>

struct ClipFacts {
    std::string container;
    std::string videoCodec;
    int width = 0;
    int height = 0;
    int timeBaseNum = 0; // the video stream's time base, reduced
    int timeBaseDen = 0;
    long long headerFrames = -1;             // the frame count the AVI header declares
    std::vector<long long> packetTimestamps; // of every video packet, in stream ticks
    int decodedFrames = 0;
    std::vector<int> patternIndices; // readTestPattern of each decoded frame, in order
    bool hasAudio = false;
    int audioRate = 0;
    int audioChannels = 0;
    long long audioSamples = 0;
    long long firstAudioTimestamp = -1; // in samples
};

// Throws std::runtime_error when the file cannot be read. Decoding (and reading the
// pattern) only when asked, since it costs more than the header.
ClipFacts probeClip(const std::string& path, bool decode, bool readPattern = false);
