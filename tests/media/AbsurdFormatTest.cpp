// Clips whose header declares an absurd format in one field: a sound of a billion samples
// a second, thousands of channels, a picture of gigapixels, a frame rate no clip has. Each
// plays without the bad stream (one line in the kiosk's log naming the file and why) or
// fails to open with the reason in plain words; either way the open, the decoding to the
// end and the close stay within a memory budget, and the close ends the decode thread.
//
// The clip is played as the player plays it, without the player's sound device: the
// pipeline decodes and resamples its sound into a buffer in the device's format, a decode
// thread runs it, and the pictures are taken off its queue until the frame count is known.

#include "AudioBuffer.h"
#include "AudioFormat.h"
#include "DecodeThread.h"
#include "Exception.h"
#include "FrameQueue.h"
#include "MediaFixture.h"
#include "PictureBounds.h"
#include "Pipeline.h"
#include "RiffEdit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <unistd.h>

using namespace mediatest;

namespace {

// What one open may add to the process's peak resident memory. An honest small clip takes
// a few MiB; the billion-sample sound took 1.7 GiB.
constexpr long kBudgetKiB = 256 * 1024;

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// The peak resident memory from now on: the kernel's high-water mark, reset.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

using namespace media::engine;

// The player's output format and its queue of pictures.
constexpr AudioFormat kOutput{48000, 2, SampleFormat::S16};
constexpr std::size_t kQueuedPictures = 2;
constexpr int kFrames = 10;

// What a decode thread uses, held together as the player's session holds it.
struct Decoding {
    PictureBounds bounds;
    AudioBuffer sound{kOutput.bytesPerFrame(), kOutput.rate, 0};
    FrameQueue queue{kQueuedPictures};
    std::unique_ptr<Pipeline> pipeline;
};

struct Played {
    bool hadSound = false;
    std::optional<std::int64_t> frameCount;
    bool threadEnded = false;
};

// Opens `path` (throwing as the player's open does), decodes it to its end and closes it.
Played play(const std::string& path) {
    auto decoding = std::make_shared<Decoding>();
    decoding->bounds.set({320, 240});
    decoding->pipeline = std::make_unique<Pipeline>(path, std::chrono::milliseconds(5000),
                                                    decoding->bounds, &decoding->sound, kOutput);
    Played played;
    played.hadSound = decoding->pipeline->facts().hasSound;
    EXPECT_FALSE(decoding->pipeline->takeFirstPicture().isNull());
    DecodeThread thread(decoding, *decoding->pipeline, decoding->queue, &decoding->sound);
    FrameQueue& queue = decoding->queue;
    waitFor(
        [&] {
            while (auto frame = queue.pop())
                queue.giveBack(std::move(frame->image));
            return queue.ended().has_value();
        },
        20000);
    played.frameCount = queue.ended();
    played.threadEnded = thread.stop();
    return played;
}

std::string sourceClip() {
    // The demo collection's codec and sound, small.
    const clipwriter::ClipSettings settings{
        .width = 96, .height = 64, .frames = kFrames, .codec = clipwriter::VideoCodec::Mpeg4};
    return makeClip("absurd-source.avi", settings);
}

enum class Outcome { PlaysSilent, Refused };

struct AbsurdCase {
    const char* name;
    std::function<void(QByteArray&)> edit;
    Outcome outcome;
    std::string says; // in the log line (PlaysSilent) or the error's reason (Refused)
};

const AbsurdCase kCases[] = {
    {"SoundRate_1230132770Hz", [](QByteArray& b) { riff::setSoundRate(b, 1230132770); },
     Outcome::PlaysSilent, "its sound declares 1230132770 samples a second"},
    {"SoundRate_768001Hz", [](QByteArray& b) { riff::setSoundRate(b, 768001); },
     Outcome::PlaysSilent, "its sound declares 768001 samples a second"},
    {"SoundRate_0Hz", // which the container's reader refuses itself
     [](QByteArray& b) { riff::setSoundRate(b, 0); }, Outcome::Refused,
     "its header is damaged or incomplete"},
    {"SoundChannels_65535", [](QByteArray& b) { riff::setSoundChannels(b, 65535); },
     Outcome::PlaysSilent, "its sound declares 65535 channels"},
    {"SoundChannels_9", [](QByteArray& b) { riff::setSoundChannels(b, 9); }, Outcome::PlaysSilent,
     "its sound declares 9 channels"},
    {"Picture_9000x9000", [](QByteArray& b) { riff::setVideoSize(b, 9000, 9000); },
     Outcome::Refused, "the video is too large (9000x9000)"},
    {"Picture_96x100000", [](QByteArray& b) { riff::setVideoSize(b, 96, 100000); },
     Outcome::Refused, "the video is too large (96x100000)"},
    {"Picture_8192x8000", // within the side, beyond the budget of pixels
     [](QByteArray& b) { riff::setVideoSize(b, 8192, 8000); }, Outcome::Refused,
     "the video is too large (8192x8000)"},
    {"FrameRate_1000000000", [](QByteArray& b) { riff::setVideoRate(b, 1000000000, 1); },
     Outcome::Refused, "its video declares 1000000000 frames a second"},
    {"FrameRate_onePerThirtyYears", [](QByteArray& b) { riff::setVideoRate(b, 1, 1000000000); },
     Outcome::Refused, "its video declares 1e-09 frames a second"},
};

void PrintTo(const AbsurdCase& c, std::ostream* out) {
    *out << c.name;
}

class AbsurdFormat : public ::testing::TestWithParam<AbsurdCase> {};

} // namespace

TEST(AbsurdFormatSource, PlaysWithSound) {
    // What every case below changes one field of: a clip whose sound is played.
    const Played played = play(sourceClip());
    EXPECT_TRUE(played.hadSound);
    EXPECT_EQ(played.frameCount, kFrames);
    EXPECT_TRUE(played.threadEnded);
}

TEST_P(AbsurdFormat, PlaysWithoutTheStreamOrRefuses_withinBudget) {
    const AbsurdCase& c = GetParam();
    QByteArray bytes = readFile(sourceClip());
    c.edit(bytes);
    const std::string path = writeFile(std::string("absurd-") + c.name + ".avi", bytes);

    const long before = statusKiB("VmRSS");
    resetPeak();
    std::optional<std::string> error;
    std::optional<Played> played;
    std::string log;
    {
        StandardErrorCapture standardError;
        try {
            played = play(path);
        } catch (const Exception& e) {
            error = e.message().toStdString();
        }
        log = standardError.text();
    }
    const long peak = statusKiB("VmHWM");
    std::fputs(log.c_str(), stderr);

    if (c.outcome == Outcome::Refused) {
        ASSERT_TRUE(error.has_value()) << "opened";
        EXPECT_EQ(error->rfind("Cannot open " + path + ": " + c.says, 0), 0u) << *error;
    } else {
        ASSERT_FALSE(error.has_value()) << *error;
        EXPECT_FALSE(played->hadSound);
        EXPECT_EQ(played->frameCount, kFrames) << "did not play to its end";
        EXPECT_TRUE(played->threadEnded) << "its decode thread was left behind";
        // One line, naming the file and why.
        EXPECT_NE(log.find("vestora: " + path + ": plays without sound: " + c.says),
                  std::string::npos)
            << log;
    }
    ASSERT_GT(before, 0);
    EXPECT_LT(peak - before, kBudgetKiB) << "peak " << peak << " KiB, " << before << " before";
}

INSTANTIATE_TEST_SUITE_P(Fields, AbsurdFormat, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
