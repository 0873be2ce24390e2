#include "FormFixture.h"

#include "AMovie_OCX.h"
#include "Geometry.h"
#include "Image.h"
#include "MediaPlayer.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "Timer.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>

namespace {

struct MouseReleases : QObject {
    explicit MouseReleases(QObject* target) { target->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::MouseButtonRelease;
        return false;
    }
    int count = 0;
};

struct ElementRow {
    const char* name;
    const char* kind;
    QRect designBounds; // empty for the timer
    bool hand;
};

// Creation order is drawing order: later elements cover earlier ones.
const ElementRow kElements[] = {
    {"MainImage", "TImage", {0, 0, 1273, 958}, false},
    {"control", "TImage", {286, 165, 700, 628}, false},
    {"SelectImage", "TImage", {314, 235, 650, 491}, false},
    {"womanImage", "TImage", {807, 672, 66, 18}, true},
    {"manImage", "TImage", {655, 672, 45, 18}, true},
    {"childbabyImage", "TImage", {655, 700, 50, 18}, true},
    {"title", "TImage", {682, 621, 276, 34}, true},
    {"childbabyImage1", "TImage", {807, 700, 53, 17}, true},
    {"back", "TSpeedButton", {478, 816, 100, 28}, true},
    {"close", "TSpeedButton", {688, 816, 100, 28}, true},
    {"SelectImage_eng", "TImage", {314, 232, 650, 484}, false},
    {"start", "TImage", {314, 232, 650, 504}, false},
    {"title_eng", "TImage", {695, 626, 268, 32}, true},
    {"manImage_eng", "TImage", {743, 669, 40, 16}, true},
    {"womanImage_eng", "TImage", {849, 669, 58, 16}, true},
    {"childbabyImage_eng", "TImage", {743, 688, 46, 16}, true},
    {"childbabyImage1_eng", "TImage", {849, 688, 50, 16}, true},
    {"b_korean", "TImage", {612, 613, 144, 29}, true},
    {"b_english", "TImage", {779, 613, 147, 29}, true},
    {"ShowPanel", "TPanel", {286, 165, 700, 628}, false},
    {"MediaPlayer1", "TMediaPlayer", {224, 880, 253, 30}, false},
    {"ActiveMovie1", "TActiveMovie", {992, 208, 239, 203}, false},
    {"Timer1", "TTimer", {}, false},
};

// The elements the layout places from the anchor, with their offsets.
const struct {
    const char* name;
    geometry::Spot spot;
} kSpots[] = {{"b_korean", geometry::kKoreanButton},
              {"b_english", geometry::kEnglishButton},
              {"title", geometry::kTitle},
              {"manImage", geometry::kMan},
              {"womanImage", geometry::kWoman},
              {"childbabyImage", geometry::kChild},
              {"childbabyImage1", geometry::kBaby},
              {"title_eng", geometry::kTitleEng},
              {"manImage_eng", geometry::kManEng},
              {"womanImage_eng", geometry::kWomanEng},
              {"childbabyImage_eng", geometry::kChildEng},
              {"childbabyImage1_eng", geometry::kBabyEng},
              {"back", geometry::kBack},
              {"close", geometry::kClose}};

TEST_F(FormTest, holdsEveryElementInCreationOrderWithItsKindBoundsAndPointer) {
    QStringList order;
    for (QObject* child : form->children())
        if (child->isWidgetType())
            order << child->objectName();
    QStringList expected;
    for (const auto& row : kElements)
        expected << QString::fromLatin1(row.name);
    // After them only the guide's notification, which screen readers read and nothing paints,
    // and the timers of Close's question by keys and of the start screen left idle, never
    // shown.
    expected << QStringLiteral("announcement") << QStringLiteral("closeConfirmTimer")
             << QStringLiteral("quietTimer");
    EXPECT_EQ(order, expected);

    for (const auto& row : kElements) {
        SCOPED_TRACE(row.name);
        QWidget* w = element(row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), row.kind);
        if (!row.designBounds.isEmpty()) {
            EXPECT_EQ(w->geometry(), row.designBounds);
        }
        EXPECT_EQ(w->cursor().shape(), row.hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

TEST_F(FormTest, carriesItsCaptionFontsPicturesAndTimer) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vestora 05 Vol. 1 "));
    EXPECT_TRUE(form->maximized());
    EXPECT_EQ(form->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form->font().pixelSize(), 11);

    for (const char* name : {"back", "close"}) {
        auto* button = element<TSpeedButton>(name);
        EXPECT_EQ(button->font().family(), QStringLiteral("Franklin Gothic Medium"));
        EXPECT_EQ(button->font().pixelSize(), 19);
        EXPECT_FALSE(button->font().bold());
        EXPECT_EQ(button->fontColor(), QColor(128, 128, 128));
    }
    EXPECT_EQ(element<TSpeedButton>("back")->text(), QStringLiteral("Back"));
    EXPECT_EQ(element<TSpeedButton>("close")->text(), QStringLiteral("Close"));

    const struct {
        const char* name;
        QSize picture;
    } pictures[] = {{"MainImage", geometry::kBackdropSize},
                    {"start", geometry::kStartSize},
                    {"SelectImage", geometry::kSelectSize},
                    {"SelectImage_eng", geometry::kSelectEngSize}};
    for (const auto& p : pictures)
        EXPECT_EQ(element<TImage>(p.name)->picture().size(), p.picture) << p.name;
    EXPECT_TRUE(element<TImage>("control")->picture().isNull());
    EXPECT_TRUE(element<TImage>("b_korean")->picture().isNull());

    auto* timer = element<TTimer>("Timer1");
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->enabled());
    EXPECT_EQ(element<TMediaPlayer>("MediaPlayer1")->display(), QStringLiteral("ShowPanel"));
    EXPECT_EQ(element<TMediaPlayer>("MediaPlayer1")->displayElement(), element("ShowPanel"));
}

// The layout moves elements by offsets from the anchor; those offsets must be exactly the
// stored design positions minus the anchor's, or the hot spots drift off the artwork.
TEST_F(FormTest, layoutOffsetsAreTheStoredDesignPositionsLessTheAnchors) {
    const QPoint anchor = element("control")->pos();
    EXPECT_EQ(anchor, geometry::kAnchorDesignPos);
    EXPECT_EQ(element("control")->size(), geometry::kAnchorSize);
    for (const auto& s : kSpots) {
        const QWidget* w = element(s.name);
        EXPECT_EQ(w->pos() - anchor, s.spot.offset()) << s.name;
        EXPECT_EQ(w->size(), QSize(s.spot.width, s.spot.height)) << s.name;
    }
}

TEST_F(FormTest, comesUpOnTheStartScreen) {
    form->show();
    for (const char* name : {"MainImage", "control", "start", "b_korean", "b_english", "back",
                             "close", "ActiveMovie1"})
        EXPECT_TRUE(element(name)->isVisible()) << name;
    for (const char* name :
         {"SelectImage", "title", "womanImage", "manImage", "childbabyImage", "childbabyImage1",
          "SelectImage_eng", "title_eng", "womanImage_eng", "manImage_eng", "childbabyImage_eng",
          "childbabyImage1_eng", "ShowPanel", "MediaPlayer1", "Timer1"})
        EXPECT_FALSE(element(name)->isVisible()) << name;
    EXPECT_FALSE(element("back")->isEnabled());
    EXPECT_TRUE(element("close")->isEnabled());
    EXPECT_TRUE(errors.isEmpty());
}

// A click's effect shows which element took it: only the language buttons' handlers leave
// the start screen for the playback panel.
class LanguageButton : public FormTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LanguageButton, aClickReachesItsHotSpotNotThePictureBelow) {
    showWithOuterSize(1288, 1002);
    const char* name = GetParam();
    EXPECT_EQ(form->childAt(centreOf(name)), element(name));
    clickAt(centreOf(name));
    EXPECT_FALSE(element("start")->isVisible());
    EXPECT_TRUE(element("ShowPanel")->isVisible());
    EXPECT_TRUE(element("back")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Both, LanguageButton, ::testing::Values("b_korean", "b_english"));

TEST_F(FormTest, hiddenHotSpotsAndTheDisabledBackAreDeaf) {
    showWithOuterSize(1288, 1002);
    // Back first: a click on a spot that lies under a language button starts a clip.
    for (const char* name : {"back", "manImage", "womanImage", "childbabyImage", "childbabyImage1",
                             "title", "manImage_eng", "womanImage_eng", "childbabyImage_eng",
                             "childbabyImage1_eng", "title_eng"}) {
        QObject* w = element(name);
        // Counted as delivered events, not as the click signal: a handler that throws
        // would hide the signal from a spy connected after it.
        MouseReleases releases(w);
        QSignalSpy clicks(w, SIGNAL(onClick(QObject*)));
        clickAt(centreOf(name));
        if (std::strcmp(name, "back") != 0) { // a disabled widget sees events, and drops them
            EXPECT_EQ(releases.count, 0) << name;
        }
        EXPECT_EQ(clicks.count(), 0) << name;
        if (!w->isWidgetType() || !static_cast<QWidget*>(w)->isVisible()) {
            EXPECT_NE(form->childAt(centreOf(name)), w) << name;
        }
    }
}

TEST_F(FormTest, aShownSelectionHotSpotLiesAboveItsPicture) {
    showWithOuterSize(1288, 1002);
    element("start")->hide();
    element("SelectImage_eng")->show();
    element("manImage_eng")->show();
    EXPECT_EQ(form->childAt(centreOf("manImage_eng")), element("manImage_eng"));
    clickAt(centreOf("manImage_eng"));
    EXPECT_TRUE(element("ShowPanel")->isVisible()); // its handler went to playback
}

struct LayoutCase {
    QSize outer;
    QSize backdrop;
    QPoint control;
    QPoint start;
    QPoint selectImage;
};

class FormLayout : public FormTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FormLayout, centresThePicturesAndFollowsTheAnchor) {
    const LayoutCase& c = GetParam();
    showWithOuterSize(c.outer.width(), c.outer.height());

    EXPECT_EQ(element("MainImage")->geometry(), QRect(QPoint(0, 0), c.backdrop));
    EXPECT_EQ(element("control")->pos(), c.control);
    EXPECT_EQ(element("start")->pos(), c.start);
    EXPECT_EQ(element("SelectImage")->pos(), c.selectImage);
    EXPECT_EQ(element("SelectImage_eng")->pos(), c.selectImage);
    EXPECT_EQ(element("ShowPanel")->pos(), c.control); // same size as the anchor

    const QPoint anchor = element("control")->pos();
    for (const auto& s : kSpots)
        EXPECT_EQ(element(s.name)->pos(), anchor + s.spot.offset()) << s.name;

    // Nothing moves the side pane or the player, and no size but the backdrop's changes.
    EXPECT_EQ(element("ActiveMovie1")->geometry(), QRect(992, 208, 239, 203));
    EXPECT_EQ(element("MediaPlayer1")->geometry(), QRect(224, 880, 253, 30));
    EXPECT_EQ(element("start")->size(), geometry::kStartSize);
    EXPECT_EQ(element("SelectImage_eng")->size(), geometry::kSelectEngSize);
}

INSTANTIATE_TEST_SUITE_P(
    OuterSizes, FormLayout,
    ::testing::Values(
        // A maximized window on a 1280x1024 screen of the classic desktop.
        LayoutCase{{1288, 1002}, {1279, 966}, {289, 169}, {314, 231}, {314, 237}},
        // The design size.
        LayoutCase{{1283, 988}, {1274, 952}, {287, 162}, {312, 224}, {312, 230}},
        // Narrow windows: -2 halves to -1, but -1 halves to 0 (truncation toward zero).
        LayoutCase{{707, 1002}, {698, 966}, {-1, 169}, {24, 231}, {24, 237}},
        LayoutCase{{708, 1002}, {699, 966}, {0, 169}, {24, 231}, {24, 237}},
        // Smaller than every picture: negative positions are applied as they come.
        LayoutCase{{400, 300}, {391, 264}, {-154, -182}, {-129, -120}, {-129, -113}}));

TEST_F(FormTest, layoutPlacesTheExampleElementsOfAMaximizedWindow) {
    showWithOuterSize(1288, 1002);
    EXPECT_EQ(element("b_korean")->pos(), QPoint(615, 617));
    EXPECT_EQ(element("close")->pos(), QPoint(691, 820));
}

TEST_F(FormTest, layoutRunsOnEverySizeChange) {
    showWithOuterSize(1000, 800);
    const QPoint first = element("control")->pos();
    showWithOuterSize(1200, 900);
    EXPECT_NE(element("control")->pos(), first);
    EXPECT_EQ(element("control")->pos(), QPoint((1191 - 700) / 2, (864 - 628) / 2));
}

TEST_F(FormTest, closeEndsTheMessageLoop) {
    showWithOuterSize(1288, 1002);
    bool quit = false;
    QObject::connect(Application, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    QTimer::singleShot(0, [&] { clickAt(centreOf("close")); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quit);
}

// The design bounds are outer bounds: shown normal, the frame, caption included, lies at
// (-4, 1) and measures 1283x988, and the layout is the rule's example for that size.
TEST_F(FormTest, aNormalWindowPutsItsFrameOnTheDesignBounds) {
    form->showNormal();
    ASSERT_TRUE(waitUntil([&] { return form->outerSize() == QSize(1283, 988); }));
    const QMargins frame = form->windowHandle()->frameMargins();
    EXPECT_FALSE(frame.isNull()) << "the offscreen platform gave the window no frame";
    EXPECT_EQ(form->size(),
              QSize(1283 - frame.left() - frame.right(), 988 - frame.top() - frame.bottom()));
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(-4, 1));
    EXPECT_EQ(element("control")->pos(), QPoint(287, 162));
    EXPECT_EQ(element("start")->pos(), QPoint(312, 224));
    EXPECT_EQ(element("SelectImage_eng")->pos(), QPoint(312, 230));
}

} // namespace
