// Captions on the player, frame by frame on a test clock: each cue is up from the first frame
// at or after its start to the first frame at or after its end, whether it comes from a
// WebVTT or SubRip file beside the clip or from a text stream inside it (the one in the
// clip's language); it follows the frame position while the panel is hidden (Back) and
// shown again, goes with the next clip, and is hidden with captions off. A caption file that
// cannot be used is said in the kiosk's log and the clip plays to its end without captions.

#include "MediaFixture.h"
#include "Spawn.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

constexpr int kFps = 15;
constexpr int kFrames = 45;

struct Shown {
    int firstFrame; // the first frame it is up
    int endFrame;   // the first frame it is gone again
    const char* text;
};

struct CaptionCase {
    const char* name;
    const char* clipName; // as the catalogue names clips: it gives the clip's language
    // Files written beside the clip, or muxed into it as streams (tagged with their
    // language) when `inClip` is set.
    std::vector<std::pair<std::string, std::string>> files;
    bool inClip;
    std::vector<Shown> shown;
};

const char* kEnglishVtt = "WEBVTT\n\n"
                          "00:00.500 --> 00:01.000\nThe whole collection\n\n"
                          "00:02.000 --> 00:02.400\n<i>in two</i> lines\nof words\n";
const char* kKoreanSrt = "1\n00:00:01,100 --> 00:00:01,900\n남성 의상\n\n"
                         "2\n00:00:02,000 --> 00:00:02,500\n{\\b1}아기{\\b0} 옷\n";
const char* kEnglishSrt = "1\n00:00:00,300 --> 00:00:00,700\nMan\n\n";

const CaptionCase kCases[] = {
    {"WebVttBeside_English",
     "main_eng.avi",
     {{"main_eng.vtt", kEnglishVtt}},
     false,
     {{8, 15, "The whole collection"}, {30, 36, "in two lines\nof words"}}},
    {"SubRipBeside_Korean",
     "main.avi",
     {{"main.srt", kKoreanSrt}},
     false,
     {{17, 29, "남성 의상"}, {30, 38, "아기 옷"}}},
    {"VttBeforeSrt",
     "main_eng.avi",
     {{"main_eng.srt", kEnglishSrt}, {"main_eng.vtt", kEnglishVtt}},
     false,
     {{8, 15, "The whole collection"}, {30, 36, "in two lines\nof words"}}},
    {"StreamInClip_English",
     "man_eng.avi",
     {{"kor.srt", kKoreanSrt}, {"eng.srt", kEnglishSrt}},
     true,
     {{5, 11, "Man"}}},
    {"StreamInClip_Korean",
     "man.avi",
     {{"eng.srt", kEnglishSrt}, {"kor.srt", kKoreanSrt}},
     true,
     {{17, 29, "남성 의상"}, {30, 38, "아기 옷"}}},
};

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string sourceClip() {
    return makeClip(
        "caption-source.avi",
        {.width = 160, .height = 120, .fpsNum = kFps, .frames = kFrames, .audio = false});
}

// The folder of one case, holding its clip under its catalogue name and its caption files.
std::filesystem::path caseFolder(const char* name) {
    std::filesystem::path folder = std::filesystem::path(scratchDir()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The clip of `c`, with what it carries; "" when the ffmpeg tool it needs is not installed.
std::string clipFor(const CaptionCase& c) {
    const std::filesystem::path folder = caseFolder(c.name);
    const std::filesystem::path clip = folder / c.clipName;
    for (const auto& [name, text] : c.files)
        writeText(folder / name, text);
    if (!c.inClip) {
        std::filesystem::copy_file(sourceClip(), clip);
        return clip.string();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return {};
    // Matroska, under an AVI clip's name: the player finds the format from the content.
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-i", sourceClip()};
    for (const auto& file : c.files)
        args.insert(args.end(), {"-i", (folder / file.first).string()});
    args.insert(args.end(), {"-map", "0:v"});
    for (std::size_t i = 0; i < c.files.size(); ++i)
        args.insert(args.end(), {"-map", std::to_string(i + 1)});
    for (std::size_t i = 0; i < c.files.size(); ++i)
        args.insert(args.end(), {"-metadata:s:s:" + std::to_string(i),
                                 "language=" + c.files[i].first.substr(0, 3)});
    args.insert(args.end(), {"-c:v", "copy", "-c:s", "srt", "-f", "matroska", clip.string()});
    // Started as the other tests start programs (Spawn.h says why not with QProcess).
    const std::optional<testsupport::Finished> ffmpeg = testsupport::runToEnd(args, 60000);
    if (!ffmpeg || ffmpeg->exitCode != 0)
        ADD_FAILURE() << "ffmpeg could not write " << clip << ": "
                      << (ffmpeg ? ffmpeg->output : std::string("it did not run"));
    for (const auto& file : c.files)
        std::filesystem::remove(folder / file.first); // only the stream is left to read
    return clip.string();
}

std::string expectedAt(const std::vector<Shown>& shown, int frame) {
    for (const Shown& s : shown)
        if (frame >= s.firstFrame && frame < s.endFrame)
            return s.text;
    return {};
}

std::string shownText(TMediaPlayer& player) {
    return player.engine().captionText().toStdString();
}

// Moves the clock to `frame` and waits for the presenter to have put that frame up.
void toFrame(Stage& stage, int frame) {
    stage.clockToFrame(frame, kFps, 1);
    ASSERT_TRUE(waitFor([&] {
        return stage.player->Position() == frame &&
               shownPatternIndex(*stage.player) == std::min(frame, kFrames - 1);
    })) << "frame "
        << frame << " did not come up";
}

void openAndRead(Stage& stage, const std::string& clip) {
    stage.player->setFileName(clip);
    stage.player->Open();
    ASSERT_TRUE(waitFor([&] { return stage.player->engine().captionsRead(); }));
}

class Captions : public ::testing::TestWithParam<CaptionCase> {};

} // namespace

TEST_P(Captions, EachCue_isUpFromItsFirstFrame_toItsEndFrame) {
    const CaptionCase& c = GetParam();
    const std::string clip = clipFor(c);
    if (clip.empty())
        GTEST_SKIP() << "the ffmpeg tool that writes the clip's streams is not installed";
    Stage stage;
    stage.form.show();
    openAndRead(stage, clip);
    ASSERT_TRUE(stage.player->engine().hasCaptions());
    stage.player->Play();
    for (int frame = 0; frame <= kFrames; ++frame) {
        toFrame(stage, frame);
        ASSERT_EQ(shownText(*stage.player), expectedAt(c.shown, frame)) << "at frame " << frame;
        QWidget* view = stage.player->engine().captionSurface();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->isVisible(), !expectedAt(c.shown, frame).empty()) << "at frame " << frame;
    }
    EXPECT_TRUE(stage.player->AtEnd());
}

INSTANTIATE_TEST_SUITE_P(Files, Captions, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Back hides the panel and the clip plays on unseen: the captions go with the panel, follow
// the position all the same, and are right again the moment the panel is back. The next
// clip's captions replace them at once.
TEST(CaptionsAcross, BackAndNextClip_keepTheCaptionsOfTheFrameShown) {
    const CaptionCase& english = kCases[0];
    const CaptionCase& korean = kCases[1];
    const std::string first = clipFor(english);
    const std::string second = clipFor(korean);
    Stage stage;
    stage.form.show();
    openAndRead(stage, first);
    stage.player->Play();
    toFrame(stage, 9);
    QWidget* view = stage.player->engine().captionSurface();
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_EQ(shownText(*stage.player), "The whole collection");

    stage.panel->hide(); // Back
    EXPECT_FALSE(view->isVisible());
    toFrame(stage, 20);
    EXPECT_EQ(shownText(*stage.player), "");
    toFrame(stage, 31);
    EXPECT_FALSE(view->isVisible());
    stage.panel->show();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(shownText(*stage.player), "in two lines\nof words");

    // The next clip, at the same clock: its own captions from its first frame.
    stage.clock->set(0.0);
    openAndRead(stage, second);
    EXPECT_EQ(shownText(*stage.player), "");
    stage.player->Play();
    for (int frame : {16, 17, 28, 29, 30}) {
        toFrame(stage, frame);
        EXPECT_EQ(shownText(*stage.player), expectedAt(korean.shown, frame))
            << "at frame " << frame;
    }
    // And a clip with no captions after it shows none.
    stage.clock->set(0.0);
    openAndRead(stage, sourceClip());
    EXPECT_FALSE(stage.player->engine().hasCaptions());
    stage.player->Play();
    toFrame(stage, 20);
    EXPECT_EQ(shownText(*stage.player), "");
}

// Off hides them and keeps following; on shows the cue of the frame up; off holds for the
// next clip.
TEST(CaptionsAcross, Off_hidesTheCaptions_forThisClipAndTheNext) {
    const std::string clip = clipFor(kCases[0]);
    Stage stage;
    stage.form.show();
    openAndRead(stage, clip);
    stage.player->Play();
    toFrame(stage, 9);
    stage.player->setCaptionsOn(false);
    QWidget* view = stage.player->engine().captionSurface();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(shownText(*stage.player), "");
    toFrame(stage, 31);
    stage.player->setCaptionsOn(true);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(shownText(*stage.player), "in two lines\nof words");
    stage.player->setCaptionsOn(false);
    stage.clock->set(0.0);
    openAndRead(stage, clip);
    stage.player->Play();
    toFrame(stage, 9);
    EXPECT_FALSE(stage.player->engine().captionSurface()->isVisible());
    EXPECT_FALSE(stage.player->CaptionsOn());
}

// A package's clip names are links into the site's directory: the captions its author puts
// beside the clip there are found through the link.
TEST(CaptionsAcross, ClipNameThatLinks_findsTheCaptionsBesideItsFile) {
    const std::filesystem::path site = caseFolder("site");
    const std::filesystem::path program = caseFolder("program");
    std::filesystem::copy_file(sourceClip(), site / "main_eng.avi");
    writeText(site / "main_eng.vtt", kEnglishVtt);
    std::filesystem::create_symlink(site / "main_eng.avi", program / "main_eng.avi");
    Stage stage;
    stage.form.show();
    openAndRead(stage, (program / "main_eng.avi").string());
    ASSERT_TRUE(stage.player->engine().hasCaptions());
    stage.player->Play();
    toFrame(stage, 9);
    EXPECT_EQ(shownText(*stage.player), "The whole collection");
}

namespace {
struct DamagedCase {
    const char* name;
    const char* file;
    std::string bytes;
};
const DamagedCase kDamaged[] = {
    {"Empty", "main.vtt", ""},
    {"NotWebVtt", "main.vtt", std::string("\x00\x13\x7f garbage \xff\xfe", 15)},
    {"SubRipWithoutCues", "main.srt", "this is no caption file\n"},
    {"WebVttWithoutCues", "main.vtt", "WEBVTT\n\nNOTE nothing here\n"},
};
class DamagedCaptions : public ::testing::TestWithParam<DamagedCase> {};
} // namespace

TEST_P(DamagedCaptions, Clip_playsToItsEnd_andTheLogNamesTheFile) {
    const DamagedCase& c = GetParam();
    const std::filesystem::path folder = caseFolder(c.name);
    std::filesystem::copy_file(sourceClip(), folder / "main.avi");
    writeText(folder / c.file, c.bytes);
    StandardErrorCapture log;
    Stage stage;
    openAndRead(stage, (folder / "main.avi").string());
    EXPECT_FALSE(stage.player->engine().hasCaptions());
    EXPECT_EQ(stage.playToRest(), kFrames);
    const std::string said = log.text();
    EXPECT_NE(said.find("Captions " + (folder / c.file).string() + " cannot be used"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedCaptions, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// In the window's panel a 640x480 clip leaves 74 pixels beneath it: two lines of captions go
// there, over no pixel of the picture (so its pictures keep going straight to the display
// server), in letters a twentieth of the picture high or more, in a face with Hangul.
TEST(CaptionLayout, TwoLines_fitBeneathThePicture_inLettersATwentiethOfItsHeight) {
    const std::filesystem::path folder = caseFolder("layout");
    std::filesystem::copy_file(
        makeClip("caption-layout.avi",
                 {.width = 640, .height = 480, .fpsNum = kFps, .frames = 3, .audio = false}),
        folder / "main.avi");
    writeText(folder / "main.srt",
              "1\n00:00:00,000 --> 00:00:05,000\n남성 의상 EXAMPLE 아기 옷 어린이 옷 여성 의상 "
              "전체 컬렉션 남성 의상 아기 옷 어린이 옷 여성 의상 전체 컬렉션 남성 의상 "
              "아기 옷 어린이 옷\n");
    Stage stage({700, 628});
    stage.form.show();
    openAndRead(stage, (folder / "main.avi").string());
    stage.player->Play();
    toFrame(stage, 1);
    QWidget* view = stage.player->engine().captionSurface();
    QWidget* picture = stage.player->engine().surface();
    ASSERT_TRUE(view && picture && view->isVisible());
    EXPECT_FALSE(view->geometry().intersects(picture->geometry()))
        << "captions at " << view->geometry().y() << "+" << view->height() << ", picture ends at "
        << picture->geometry().bottom();
    EXPECT_TRUE(QRect(QPoint(), stage.panel->size()).contains(view->geometry()));
    const QFontMetrics metrics(view->font());
    EXPECT_TRUE(QFontInfo(view->font()).family().startsWith(QStringLiteral("Nanum")))
        << QFontInfo(view->font()).family().toStdString();
    for (const char* letters : {"한", "E"})
        EXPECT_GE(metrics.tightBoundingRect(QString::fromUtf8(letters)).height(),
                  picture->height() / 20)
            << letters;
    // Words that do not fit two lines end the second in an ellipsis: the white ink painted
    // spans more than one line's height and no more than two.
    const QImage painted = view->grab().toImage();
    int firstInk = -1;
    int lastInk = -1;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixel(x, y) == qRgb(255, 255, 255)) {
                if (firstInk < 0)
                    firstInk = y;
                lastInk = y;
                break;
            }
    const int line = metrics.tightBoundingRect(QStringLiteral("한글Égjy")).height();
    EXPECT_GT(lastInk - firstInk + 1, line);
    EXPECT_LE(lastInk - firstInk + 1, 2 * line);
}
