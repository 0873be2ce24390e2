// make-clips: writes the demo collection, the ten clips of the catalogue, into a folder.
// Each clip has exactly its catalogue end mark as its frame count, so the program's
// navigation comes back by itself when a clip ends. Clips are written in catalogue order
// and each appears only when complete, so the last one existing means all of them do.

#include "Captions.h"
#include "ClipCatalogue.h"
#include "ClipLook.h"
#include "ClipWriter.h"
#include "FramePainter.h"
#include "Melody.h"

#include <QDir>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

struct Options {
    std::string dir;
    int fpsNum = 15;
    int fpsDen = 1;
    int width = 640;
    int height = 480;
    std::string only;           // a single clip's file name, when not the whole collection
    std::optional<double> tone; // a steady tone of this amplitude instead of the melody
    bool captions = true;       // each clip's captions beside it
};

const char* const kUsage =
    "usage: make-clips DIR [--fps N | --fps N/D] [--size WIDTHxHEIGHT] [--only NAME]\n"
    "                      [--tone AMPLITUDE] [--no-captions]\n"
    "Writes the ten demo clips into DIR (made if missing): MPEG-4 video with PCM sound,\n"
    "640x480 at 15 frames per second unless told otherwise, each with its captions beside\n"
    "it (SubRip for the Korean clips, WebVTT for the English). --only main_eng.avi writes\n"
    "just that one. --tone 0.3 puts a steady 440 Hz tone of that amplitude (0 to 1, 0 for\n"
    "silence) in place of the melody, for measuring what is heard. --no-captions writes\n"
    "the clips alone.\n";

// Each catalogue name is compared with its first character dropped, which is the leading
// separator, so a name given to --only has none. The search covers every entry in every language.
bool isCatalogueName(const std::string& name) {
    for (const media::CatalogueEntry& entry : media::kCatalogue)
        for (const media::Language language : media::kLanguages)
            if (media::clipName(entry.clip, language).substr(1) == name)
                return true;
    return false;
}

// The value must use up the whole text and be positive, so "15fps", "0" and "-3" are refused.
// std::stoi throws on text that is not a number or is out of range; that is caught and reported as
// false.
bool parseInt(const std::string& text, int& value) {
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size() && value > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// The text is split at the first separator: "30000/1001" gives 30000 and 1001. A second separator
// stays in the right half and makes parseInt fail. Either output may already be written when this
// returns false.
bool parsePair(const std::string& text, char separator, int& first, int& second) {
    const auto at = text.find(separator);
    if (at == std::string::npos)
        return false;
    return parseInt(text.substr(0, at), first) && parseInt(text.substr(at + 1), second);
}

// Options carrying a value match only when a value follows, so a trailing "--fps" falls through to
// the unexpected-argument branch. Repeating an option overwrites the earlier value. Any failure
// discards the half-filled Options.
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // A plain integer is tried first, keeping the default denominator 1. "30000/1001" fails
        // that test and is then read as a pair. The failed attempt may already have written
        // fpsNum, but parsePair overwrites it.
        if (arg == "--fps" && hasValue) {
            const std::string value = argv[++i];
            if (!parseInt(value, options.fpsNum) &&
                !parsePair(value, '/', options.fpsNum, options.fpsDen)) {
                std::fprintf(stderr, "make-clips: --fps takes N or N/D, not \"%s\"\n",
                             value.c_str());
                return std::nullopt;
            }
        } else if (arg == "--size" && hasValue) {
            const std::string value = argv[++i];
            if (!parsePair(value, 'x', options.width, options.height)) {
                std::fprintf(stderr, "make-clips: --size takes WIDTHxHEIGHT, not \"%s\"\n",
                             value.c_str());
                return std::nullopt;
            }
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
            if (!isCatalogueName(options.only)) {
                std::fprintf(stderr, "make-clips: \"%s\" is not a clip of the collection\n",
                             options.only.c_str());
                return std::nullopt;
            }
        } else if (arg == "--tone" && hasValue) {
            const std::string value = argv[++i];
            char* end = nullptr;
            const double amplitude = std::strtod(value.c_str(), &end);
            // An empty value is refused outright, because strtod would consume nothing and still
            // leave end on the terminator. The negated range test also refuses NaN.
            if (value.empty() || *end != '\0' || !(amplitude >= 0.0 && amplitude <= 1.0)) {
                std::fprintf(stderr,
                             "make-clips: --tone takes an amplitude from 0 to 1, not \"%s\"\n",
                             value.c_str());
                return std::nullopt;
            }
            options.tone = amplitude;
        } else if (arg == "--no-captions") {
            options.captions = false;
        } else if (!arg.empty() && arg[0] != '-' && options.dir.empty()) {
            options.dir = arg;
        } else {
            std::fprintf(stderr, "make-clips: unexpected argument \"%s\"\n%s", arg.c_str(), kUsage);
            return std::nullopt;
        }
    }
    if (options.dir.empty()) {
        std::fputs(kUsage, stderr);
        return std::nullopt;
    }
    // Catalogue names begin with the separator; a trailing one here would double it.
    while (options.dir.size() > 1 && options.dir.back() == '/')
        options.dir.pop_back();
    return options;
}

// One line per clip. On a terminal the percentage counts up in place; into a pipe or a
// log it is written at every quarter, so the line still shows how far it got.
class ProgressLine {
public:
    ProgressLine(std::string name, int frames)
        : name(std::move(name))
        , frames(frames)
        , terminal(isatty(STDOUT_FILENO) != 0) {
        std::printf("%-22s %5d frames ", this->name.c_str(), frames);
        std::fflush(stdout);
    }

    void update(int written) {
        // Integer division truncates: 37 of 150 frames gives 24. frames must not be zero.
        const int percent = written * 100 / frames;
        if (percent == shown)
            return;
        if (terminal) {
            std::printf("\r%-22s %5d frames %4d%%", name.c_str(), frames, percent);
            std::fflush(stdout);
        } else if (percent / 25 != shown / 25) {
            std::printf(" %d%%", percent / 25 * 25);
            std::fflush(stdout);
        }
        shown = percent;
    }

    void finish(double seconds) {
        std::printf("  %.1f s\n", seconds);
        std::fflush(stdout);
    }

private:
    std::string name;
    int frames;
    bool terminal;
    // Since shown starts at 0, an update reporting 0% prints nothing.
    int shown = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Exit code 2 means bad arguments, and 1 means the folder could not be made or a clip failed.
int main(int argc, char** argv) {
    // Text drawing needs a GUI application, never a window system.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Arguments are parsed before the application exists, and Qt is then given only the program
    // name. This keeps Qt from taking or rejecting the tool's own options.
    const std::optional<Options> options = parse(argc, argv);
    if (!options)
        return 2;
    // QGuiApplication keeps a reference to its argc, so the count must be a named local that
    // outlives app.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    if (!QDir().mkpath(QString::fromStdString(options->dir))) {
        std::fprintf(stderr, "make-clips: cannot create the folder %s\n", options->dir.c_str());
        return 1;
    }

    // The rate is used as a double for frame timing and caption length, for example 30000/1001 ≈
    // 29.97. The exact numerator and denominator still go to the writer and the audio length.
    const double framesPerSecond = double(options->fpsNum) / options->fpsDen;
    const auto started = std::chrono::steady_clock::now();
    int clips = 0;
    long long totalFrames = 0;
    try {
        for (const media::CatalogueEntry& entry : media::kCatalogue) {
            for (const media::Language language : media::kLanguages) {
                // Dropping the first character gives the same form that isCatalogueName accepted,
                // so --only matches exactly one clip.
                const std::string name(media::clipName(entry.clip, language).substr(1));
                if (!options->only.empty() && name != options->only)
                    continue;
                // The frame count is the clip's catalogue end mark, which is what makes navigation
                // return at the clip's end.
                const int frames = media::endMark(entry.clip, language);
                const std::string path = media::clipPath(options->dir, entry.clip, language);

                const makeclips::FramePainter painter(makeclips::lookFor(entry.clip, language),
                                                      QSize(options->width, options->height),
                                                      frames, framesPerSecond);
                // The melody is sized to the audio length computed from the exact rational rate,
                // so sound and video end together.
                const makeclips::Melody melody(
                    makeclips::lookFor(entry.clip, language).rootHz,
                    clipwriter::audioSamplesFor(frames, options->fpsNum, options->fpsDen),
                    clipwriter::kAudioSampleRate);
                ProgressLine line(name, frames);

                clipwriter::ClipSettings settings{.width = options->width,
                                                  .height = options->height,
                                                  .fpsNum = options->fpsNum,
                                                  .fpsDen = options->fpsDen,
                                                  .frames = frames,
                                                  .codec = clipwriter::VideoCodec::Mpeg4,
                                                  .audio = true};
                // The callbacks capture painter, melody, line and options by reference. All of
                // these live until writeClip returns, and the callbacks are not used after that.
                settings.draw = [&](QImage& frame, int index) { painter.paint(frame, index); };
                // first is the index of the first sample in this block, so tone and melody stay
                // continuous across blocks. The choice between them is made again on each call but
                // never changes within a run.
                settings.sound = [&](std::int16_t* samples, int count, long long first) {
                    if (options->tone)
                        makeclips::fillTone(*options->tone, samples, count, first,
                                            clipwriter::kAudioSampleRate);
                    else
                        melody.fill(samples, count, first);
                };
                settings.progress = [&](int written) { line.update(written); };

                const auto clipStarted = std::chrono::steady_clock::now();
                // The captions first: the clip's appearing still means all before it are done.
                if (options->captions)
                    makeclips::writeCaptions(path, makeclips::lookFor(entry.clip, language),
                                             frames / framesPerSecond);
                // Any std::exception thrown while writing captions, drawing, sounding or writing
                // ends the whole run at this clip. Clips after it are not attempted.
                clipwriter::writeClip(path, settings);
                line.finish(secondsSince(clipStarted));
                ++clips;
                totalFrames += frames;
            }
        }
    } catch (const std::exception& error) {
        // A newline first ends the unfinished progress line, so the error message starts on a line
        // of its own.
        std::printf("\n");
        std::fflush(stdout);
        std::fprintf(stderr, "make-clips: %s\n", error.what());
        return 1;
    }
    // With --only, the summary counts just the one clip written.
    std::printf("%d clips, %lld frames in %s, %.1f s\n", clips, totalFrames, options->dir.c_str(),
                secondsSince(started));
    return 0;
}
