// make-fuzz-seeds DIR: a handful of tiny clips, one per codec the clip writer has, with and
// without sound, for the fuzzer to start from. Small on purpose: every byte of a seed is
// read on every run of it, and the header and first frames are where the engine decides.

#include "ClipWriter.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    using clipwriter::VideoCodec;
    const VideoCodec codecs[] = {VideoCodec::Mpeg4, VideoCodec::Mjpeg, VideoCodec::Cinepak,
                                 VideoCodec::MsVideo1, VideoCodec::RawBgr24};
    try {
        for (const VideoCodec codec : codecs) {
            for (const bool audio : {false, true}) {
                const clipwriter::ClipSettings settings{.width = 32,
                                                        .height = 16,
                                                        .fpsNum = 10,
                                                        .frames = 4,
                                                        .codec = codec,
                                                        .audio = audio};
                std::string name = clipwriter::codecName(codec);
                for (char& c : name)
                    if (c == ' ' || c == '/')
                        c = '-';
                clipwriter::writeClip(dir + "/" + name + (audio ? "-sound" : "") + ".avi",
                                      settings);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
