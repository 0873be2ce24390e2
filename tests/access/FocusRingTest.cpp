// The focus ring follows the hand in use: shown on the focused control once a key has been
// pressed, hidden again by a mouse press, never on a control without the focus; drawn as
// a dark frame with a light one inside it, and repainted when the hand changes.

#include "FocusRing.h"
#include "InputMode.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <ostream>
#include <vector>

namespace {

// A control as the class library's elements are: it paints its ring when it shows one.
class Control : public QWidget {
public:
    explicit Control(QWidget* parent)
        : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        platform::repaintOnInputModeChange(*this);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (platform::showsFocusRing(*this))
            platform::paintFocusRing(painter, *this);
    }
};

enum class Input { Key, Click };

struct RingCase {
    const char* name;
    std::vector<Input> inputs;
    bool focused;
    bool ring;
};

void PrintTo(const RingCase& c, std::ostream* out) {
    *out << c.name;
}

class FocusRing : public ::testing::TestWithParam<RingCase> {
protected:
    void SetUp() override {
        window.resize(200, 100);
        control = new Control(&window);
        control->setGeometry(10, 10, 80, 40);
        other = new Control(&window);
        other->setGeometry(110, 10, 80, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Each case starts with the pointer in use, as a visitor does.
        QTest::mousePress(other, Qt::LeftButton);
        QTest::mouseRelease(other, Qt::LeftButton);
        ASSERT_FALSE(platform::InputMode::instance().keysInUse());
    }

    void feed(Input input) {
        if (input == Input::Key)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
        else {
            QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(195, 95));
            QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(195, 95));
        }
    }

    QWidget window;
    Control* control = nullptr;
    Control* other = nullptr;
};

TEST_P(FocusRing, isShownOnlyOnTheFocusedControlWhileKeysAreInUse) {
    const RingCase& c = GetParam();
    window.activateWindow();
    (c.focused ? control : other)->setFocus();
    ASSERT_TRUE(waitUntil([&] { return (c.focused ? control : other)->hasFocus(); }));
    for (Input input : c.inputs)
        feed(input);
    EXPECT_EQ(platform::showsFocusRing(*control), c.ring);

    const QImage shot = control->grab().toImage();
    const QColor edge = shot.pixelColor(1, 1);
    const QColor inside = shot.pixelColor(4, 4);
    const QColor middle = shot.pixelColor(40, 20);
    EXPECT_EQ(middle, QColor(Qt::white));
    if (c.ring) {
        EXPECT_LT(edge.lightness(), 64) << "the outer frame is dark";
        EXPECT_GT(inside.lightness(), 96) << "the inner frame is light";
        EXPECT_NE(inside, QColor(Qt::white)) << "and coloured";
    } else {
        EXPECT_EQ(edge, QColor(Qt::white));
        EXPECT_EQ(inside, QColor(Qt::white));
    }
}

const RingCase kRingCases[] = {
    {"pointerOnly", {}, true, false},
    {"afterAKey", {Input::Key}, true, true},
    {"keyThenClick", {Input::Key, Input::Click}, true, false},
    {"clickThenKey", {Input::Click, Input::Key}, true, true},
    {"keyButFocusElsewhere", {Input::Key}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Hands, FocusRing, ::testing::ValuesIn(kRingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FocusRingRepaint, theFocusedControlRepaintsWhenKeysComeIntoUseAndGo) {
    QWidget window;
    window.resize(100, 60);
    auto* control = new Control(&window);
    control->setGeometry(10, 10, 80, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(control, Qt::LeftButton);
    control->setFocus();
    ASSERT_TRUE(waitUntil([&] { return control->hasFocus(); }));
    QCoreApplication::processEvents();

    int before = control->paints;
    QTest::keyClick(control, Qt::Key_Shift);
    EXPECT_TRUE(waitUntil([&] { return control->paints > before; }));
    before = control->paints;
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return control->paints > before; }));
}

// A hot spot: invisible, its label painted by what lies under it; its ring goes outside it.
class HotSpot : public QWidget {
public:
    explicit HotSpot(QWidget* parent, QRect area)
        : QWidget(parent) {
        setFocusPolicy(Qt::TabFocus);
        setGeometry(area);
        platform::ringOutside(*this);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The painted page under the hot spots: white paper, so any ring pixel shows.
class Paper : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

struct OutsideCase {
    const char* name;
    QRect neighbour; // another control near the focused one's area (40, 40, 60, 16)
    // How far the ring reaches beyond the area: left, top, right, bottom.
    int reach[4];
};

void PrintTo(const OutsideCase& c, std::ostream* out) {
    *out << c.name;
}

class RingOutside : public ::testing::TestWithParam<OutsideCase> {
protected:
    void SetUp() override {
        window.resize(200, 120);
        paper = new Paper(&window);
        paper->setGeometry(window.rect());
        spot = new HotSpot(&window, kArea);
        neighbour = new HotSpot(&window, GetParam().neighbour);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        spot->setFocus();
        ASSERT_TRUE(waitUntil([&] { return spot->hasFocus(); }));
        QTest::mouseClick(paper, Qt::LeftButton, {}, QPoint(195, 115));
        plain = window.grab().toImage();
        QTest::keyClick(spot, Qt::Key_Shift);
    }

    QWidget* ring() const { return window.findChild<QWidget*>(QStringLiteral("focusRing")); }

    static constexpr QRect kArea{40, 40, 60, 16};
    QWidget window;
    Paper* paper = nullptr;
    HotSpot* spot = nullptr;
    HotSpot* neighbour = nullptr;
    QImage plain;
};

TEST_P(RingOutside, goesRoundTheAreaAPixelClearAndNeverIntoItOrANeighbours) {
    const OutsideCase& c = GetParam();
    ASSERT_TRUE(waitUntil([&] { return ring() && ring()->isVisible(); }));
    const QRect outer = kArea.adjusted(-c.reach[0], -c.reach[1], c.reach[2], c.reach[3]);
    EXPECT_EQ(ring()->geometry(), outer);

    QImage shot;
    ASSERT_TRUE(waitUntil([&] {
        shot = window.grab().toImage();
        return shot != plain;
    }));
    int ringPixels = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) == plain.pixel(x, y))
                continue;
            ++ringPixels;
            const QPoint p(x, y);
            ASSERT_FALSE(kArea.contains(p)) << "the ring covers its own area at " << x << "," << y;
            ASSERT_FALSE(kArea.adjusted(-1, -1, 1, 1).contains(p) && c.reach[0] > 1)
                << "no clear pixel round the area at " << x << "," << y;
            ASSERT_FALSE(c.neighbour.contains(p))
                << "the ring covers the neighbour at " << x << "," << y;
            ASSERT_TRUE(outer.contains(p)) << x << "," << y;
        }
    }
    EXPECT_GT(ringPixels, 2 * (kArea.width() + kArea.height()));
    // Dark outside light on a side with room: the outermost pixel dark, the light line yellow.
    const QColor outermost = shot.pixelColor(kArea.center().x(), outer.bottom());
    EXPECT_LT(outermost.lightness(), 64);
    const QColor light = shot.pixelColor(kArea.left() - 2, kArea.center().y());
    EXPECT_EQ(light, QColor(255, 208, 0));
}

TEST_P(RingOutside, takesNoInputAndGoesWithAClick) {
    ASSERT_TRUE(waitUntil([&] { return ring() && ring()->isVisible(); }));
    // A press on the ring reaches what lies under it, and hides the ring.
    const QPoint onRing(kArea.center().x(), kArea.bottom() + 2);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onRing);
    EXPECT_EQ(paper->presses, 2); // the set-up's click and this one
    EXPECT_TRUE(waitUntil([&] { return !ring()->isVisible(); }));
    EXPECT_FALSE(ring()->focusPolicy() & Qt::TabFocus);
}

const OutsideCase kOutsideCases[] = {
    {"alone", {160, 100, 20, 10}, {4, 4, 4, 4}},
    // The English selection's rows: three pixels between one label's area and the next.
    {"threePixelsBelow", {40, 59, 60, 16}, {4, 4, 4, 3}},
    {"twoPixelsRight", {102, 40, 30, 16}, {4, 4, 2, 4}},
    {"touchingAbove", {40, 24, 60, 16}, {4, 0, 4, 4}},
};

INSTANTIATE_TEST_SUITE_P(Neighbours, RingOutside, ::testing::ValuesIn(kOutsideCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RingOutsideFollow, movesWithTheFocusAndItsControl) {
    QWidget window;
    window.resize(200, 120);
    auto* a = new HotSpot(&window, {20, 20, 40, 16});
    auto* b = new HotSpot(&window, {120, 60, 40, 16});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    a->setFocus();
    ASSERT_TRUE(waitUntil([&] { return a->hasFocus(); }));
    QTest::keyClick(a, Qt::Key_Shift);
    const auto ringAt = [&](QRect area) {
        auto* ring = window.findChild<QWidget*>(QStringLiteral("focusRing"));
        return ring && ring->isVisible() && ring->geometry() == area.adjusted(-4, -4, 4, 4);
    };
    EXPECT_TRUE(waitUntil([&] { return ringAt(a->geometry()); }));
    b->setFocus();
    EXPECT_TRUE(waitUntil([&] { return ringAt(b->geometry()); }));
    b->move(100, 80); // the window's layout moves its hot spots as it is resized
    EXPECT_TRUE(waitUntil([&] { return ringAt(b->geometry()); }));
    // Hidden, it hands the focus on, and the ring goes with it or away; never stays behind.
    const QRect left = b->geometry();
    b->hide();
    EXPECT_TRUE(waitUntil([&] {
        auto* ring = window.findChild<QWidget*>(QStringLiteral("focusRing"));
        return ring && !(ring->isVisible() && ring->geometry() == left.adjusted(-4, -4, 4, 4)) &&
               (!a->hasFocus() || ringAt(a->geometry()));
    }));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
