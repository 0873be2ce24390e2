// The focus ring follows the hand in use: shown on the focused control once a key has been
// pressed, hidden again by a mouse press, never on a control without the focus; drawn as
// a dark frame with a light one inside it, and repainted when the hand changes.

#include "FocusRing.h"
#include "InputMode.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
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

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
