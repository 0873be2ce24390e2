// The pane's layout: the control fills the 239x203 element, the picture area and the bar
// share it without overlap, every part of the bar is visible inside it, and a clip opened
// before the window is shown is already sized to the picture area.

#include "MovieFixture.h"

#include "MovieBarButton.h"
#include "MovieControlBar.h"
#include "MovieDisplay.h"
#include "MovieLevelMeter.h"
#include "MovieTrackBar.h"
#include "Playback.h"
#include "QtPrinters.h"
#include "Wait.h"

#include <QLabel>

using namespace movietest;

namespace {

// The face inside the display's one-pixel bevel.
QRect displayFace(const media::MovieDisplay& display) {
    return display.rect().adjusted(1, 1, -1, -1);
}

} // namespace

TEST_F(MovieTest, Control_fillsPane_displayAboveBar_partsVisibleInside) {
    // 320x240 does not fit the picture area: it is scaled down, its aspect kept.
    pane->setFileName(makeClip(QStringLiteral("wide.avi"), [] {
        auto settings = smallClip(6);
        settings.width = 320;
        settings.height = 240;
        return settings;
    }()));
    // Opened before the element was ever shown, as the window does it: the parts already
    // have their places and the picture is already sized to the display.
    const media::MovieDisplay& display = *control().display();
    const QRect screen(0, 0, 239, 203 - media::MovieControlBar::kHeight);
    const QRect bar(0, screen.bottom() + 1, 239, media::MovieControlBar::kHeight);
    const auto expectPictureFitsDisplay = [&] {
        EXPECT_EQ(control().geometry(), QRect(0, 0, 239, 203));
        EXPECT_EQ(display.geometry(), screen);
        EXPECT_EQ(control().controlBar()->geometry(), bar);
        QWidget* surface = control().engine().surface();
        ASSERT_NE(surface, nullptr);
        const QRect face = displayFace(display);
        EXPECT_TRUE(face.contains(surface->geometry()))
            << ::testing::PrintToString(surface->geometry());
        // Scaled down to touch the face on one side, its aspect kept.
        const QSize drawn = surface->size();
        EXPECT_TRUE(drawn.width() == face.width() || drawn.height() == face.height())
            << ::testing::PrintToString(drawn);
        EXPECT_NEAR(static_cast<double>(drawn.width()) / drawn.height(), 4.0 / 3.0, 0.02);
    };
    expectPictureFitsDisplay();

    showStage();
    EXPECT_EQ(pane->size(), QSize(239, 203));
    expectPictureFitsDisplay();

    const media::MovieControl& movie = control();
    const media::MovieControlBar& parts = *movie.controlBar();
    const std::vector<QWidget*> widgets{
        parts.playButton(),   parts.stopButton(), parts.muteButton(), parts.softerButton(),
        parts.louderButton(), parts.trackBar(),   parts.timeLabel()};
    const QRect inside = parts.rect();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const QWidget* w = widgets[i];
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isEnabled());
        EXPECT_GE(w->width(), 20);
        EXPECT_GE(w->height(), 16);
        EXPECT_TRUE(inside.contains(w->geometry())) << ::testing::PrintToString(w->geometry());
        for (std::size_t j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(w->geometry().intersects(widgets[j]->geometry()))
                << widgets[j]->objectName().toStdString();
    }
    // Five buttons leave the position bar about a fifth of the pane: still a bar to drag.
    EXPECT_GE(parts.trackBar()->width(), 40);
    // The level, shown for a moment after a change, stands in the time's place.
    EXPECT_TRUE(parts.timeLabel()->geometry().contains(parts.levelMeter()->geometry()));
    // The longest time it shows for a clip under an hour fits.
    const QLabel& time = *parts.timeLabel();
    EXPECT_LE(time.fontMetrics().horizontalAdvance(QStringLiteral("59:59 / 59:59")),
              time.contentsRect().width());
    EXPECT_EQ(time.text(), QStringLiteral("0:00 / 0:00"));
}

TEST_F(MovieTest, Control_followsPaneResize) {
    showStage();
    pane->resize(320, 240);
    ASSERT_TRUE(waitUntil([&] { return control().geometry() == QRect(0, 0, 320, 240); }));
    EXPECT_EQ(control().controlBar()->geometry().bottom(), 239);
    EXPECT_EQ(control().controlBar()->timeLabel()->geometry().right(), 320 - 1 - 2);
}

struct TimeCase {
    double elapsed;
    double length;
    const char* text;
};

class TimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, readsMinutesAndSeconds) {
    EXPECT_EQ(media::MovieControlBar::timeText(GetParam().elapsed, GetParam().length),
              QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Times, TimeText,
                         ::testing::Values(TimeCase{0, 0, "0:00 / 0:00"},
                                           TimeCase{3.0, 33.0, "0:03 / 0:33"},
                                           TimeCase{494.0 / 15, 495.0 / 15, "0:32 / 0:33"},
                                           TimeCase{59.99, 61.0, "0:59 / 1:01"},
                                           TimeCase{600, 3599.5, "10:00 / 59:59"}));
