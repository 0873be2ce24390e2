// The end of a clip on the real window and the real player, driven by a hand-held clock:
// the English introduction (end mark 153) as clips a little shorter, exactly as long, a
// little longer and much longer than its mark. The clock is walked through every frame and
// a tick is delivered in each, so ticks land on the mark's frame while a longer clip plays
// it. Only the clip of exactly the mark's length brings the selection back, and it does so
// at the first tick after it has come to rest.

#include "FormFixture.h"

#include "ClipCatalogue.h"
#include "Clock.h"
#include "Image.h"
#include "MediaPlayer.h"
#include "ScratchClips.h"
#include "SpeedButton.h"
#include "Timer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class TForm1Inspector {
public:
    static TMediaPlayer* player(TForm1* form) { return form->MediaPlayer1; }
    static int playState(const TForm1* form) { return form->playState; }
    static void setAppDir(TForm1* form, std::string dir) { form->appDir = std::move(dir); }
};

namespace {

constexpr int kFps = 15;
const std::int64_t kMark = media::endMark(media::Clip::Introduction, media::Language::English);

struct LengthCase {
    const char* name;
    std::int64_t frames;
};

class EndMark : public FormTest, public ::testing::WithParamInterface<LengthCase> {
protected:
    // A folder holding the English introduction at `frames` frames, tiny and silent.
    static std::string collectionWith(std::int64_t frames) {
        const std::string folder = "intro-" + std::to_string(frames);
        std::filesystem::create_directories(testsupport::scratchDir() + "/" + folder);
        const clipwriter::ClipSettings settings{.width = 64,
                                                .height = 48,
                                                .fpsNum = kFps,
                                                .frames = static_cast<int>(frames),
                                                .audio = false};
        const std::string clip = testsupport::makeClip(folder + "/main_eng.avi", settings);
        return std::filesystem::path(clip).parent_path().string();
    }

    void tick() { emit element<TTimer>("Timer1")->onTimer(element("Timer1")); }
    bool selectionIsUp() const {
        return element("SelectImage_eng")->isVisible() && !element("ShowPanel")->isVisible();
    }
};

TEST_P(EndMark, onlyTheClipOfExactlyTheMarksLengthReturnsAndOnlyAtRest) {
    const std::int64_t frames = GetParam().frames;
    TForm1Inspector::setAppDir(form, collectionWith(frames));
    auto clock = std::make_shared<media::engine::ManualClock>();
    TMediaPlayer* player = TForm1Inspector::player(form);
    player->setClock(clock);
    form->show();

    emit element<TImage>("b_english")->onClick(element("b_english"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(element("ShowPanel")->isVisible());

    std::optional<std::int64_t> returnedAt; // the clock's frame when the selection came back
    for (std::int64_t k = 0; k <= frames + 2 && !returnedAt; ++k) {
        // The middle of frame k; once every frame's time has passed, the clip rests at its
        // frame count.
        clock->set((static_cast<double>(k) + 0.5) / kFps);
        const std::int64_t expected = k < frames ? k : frames;
        ASSERT_TRUE(waitUntil([&] { return player->Position() == expected; }))
            << "frame " << k << ": the position is " << player->Position().value_or(-1);
        tick();
        if (selectionIsUp())
            returnedAt = k;
    }

    if (frames == kMark) {
        ASSERT_TRUE(returnedAt) << "the clip of exactly its mark's length never returned";
        EXPECT_EQ(*returnedAt, frames) << "it must return at the first tick at rest";
        EXPECT_EQ(TForm1Inspector::playState(form), 0);
    } else {
        EXPECT_FALSE(returnedAt) << "a clip of " << frames << " frames returned at frame "
                                 << returnedAt.value_or(-1);
        EXPECT_EQ(TForm1Inspector::playState(form), 2);
        // It rests at its end for good; more ticks change nothing, and Back still leaves it.
        clock->advance(60);
        tick();
        EXPECT_TRUE(element("ShowPanel")->isVisible());
        emit element<TSpeedButton>("back")->onClick(element("back"));
        EXPECT_TRUE(selectionIsUp());
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, EndMark,
                         ::testing::Values(LengthCase{"OneShort", kMark - 1},
                                           LengthCase{"Exact", kMark},
                                           LengthCase{"OneLonger", kMark + 1},
                                           LengthCase{"MuchLonger", kMark * 26 / 10}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
