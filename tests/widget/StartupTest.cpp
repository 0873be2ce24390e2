// The whole program run in-process, as main() runs it: start-up, the loop, Close, closing
// the window, and a window that fails to build: a failure says why in one line on standard
// error, shows its box and ends with a non-zero code; Close and closing the window end with 0.

#include "Application.h"
#include "ControlRegistry.h"
#include "Exception.h"
#include "Main.h"
#include "MovieControl.h"
#include "Program.h"
#include "StartupFailure.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <sstream>
#include <string>

namespace {

QStringList shownErrors;
bool windowWasVisibleAtError = false;
bool formAssignedBeforeBody = false;

// The window is on the screen: the program's loop has shown it and the platform exposed it.
bool windowUp(TForm1* form) {
    return form->windowHandle() && form->windowHandle()->isExposed();
}

void recordErrors() {
    shownErrors.clear();
    windowWasVisibleAtError = false;
    TApplication::setErrorSink([](const QString&, const QString& text) {
        shownErrors << text;
        for (QWidget* w : QApplication::topLevelWidgets())
            windowWasVisibleAtError |= w->isVisible();
    });
}

int runVestora() {
    static char name[] = "startup_tests";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    return runProgram(argc, argv);
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override { recordErrors(); }
    void TearDown() override {
        TForm1::constructionProbe = nullptr;
        TApplication::setErrorSink({});
    }
};

// Runs the program with standard error captured; returns its exit code. `said` gets the
// lines that report a start-up failure (Qt may add warnings of its own about the machine).
int runVestoraCapturingStderr(std::string& said) {
    ::testing::internal::CaptureStderr();
    const int code = runVestora();
    std::istringstream text(::testing::internal::GetCapturedStderr());
    said.clear();
    for (std::string line; std::getline(text, line);)
        if (line.find("cannot start") != std::string::npos)
            said += line + "\n";
    return code;
}

TEST_F(StartUp, aWindowThatFailsToBuildSaysWhyShowsTheErrorBoxAndEndsWithFailure) {
    TForm1::constructionProbe = [](TForm1* form) {
        formAssignedBeforeBody = Form1 == form;
        throw Exception("The movie control is not available");
    };
    std::string said;
    EXPECT_EQ(runVestoraCapturingStderr(said), platform::kStartupFailed);
    EXPECT_NE(platform::kStartupFailed, 0);
    EXPECT_EQ(said, "startup_tests: cannot start: The movie control is not available\n");
    EXPECT_TRUE(formAssignedBeforeBody);
    EXPECT_EQ(shownErrors, QStringList({"The movie control is not available."}));
    EXPECT_FALSE(windowWasVisibleAtError);
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(StartUp, anythingElseThrownWhileBuildingShowsAnEmptyBoxAndStillEndsWithFailure) {
    TForm1::constructionProbe = [](TForm1*) { throw 7; };
    std::string said;
    EXPECT_EQ(runVestoraCapturingStderr(said), platform::kStartupFailed);
    EXPECT_EQ(said, "startup_tests: cannot start: a failure without a message\n");
    EXPECT_EQ(shownErrors, QStringList({QString()}));
    EXPECT_EQ(Form1, nullptr);
}

// The movie control cannot be created when no library registered its class.
TEST_F(StartUp, anEmptiedControlRegistryEndsWithFailureAfterItsBox) {
    media::registerMovieControl(); // registers once per process: the program's call is then a no-op
    platform::clearControlRegistry();
    std::string said;
    const int code = runVestoraCapturingStderr(said);
    platform::restoreControlRegistry();
    EXPECT_EQ(code, platform::kStartupFailed);
    EXPECT_EQ(said, "startup_tests: cannot start: Class not registered\n");
    EXPECT_EQ(shownErrors, QStringList({"Class not registered."}));
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(StartUp, closingTheWindowEndsTheProgramWithZero) {
    TForm1::constructionProbe = [](TForm1* form) {
        // Closed once the loop runs and the window is up; closed all the same, to end the
        // run, if it never comes up.
        const auto close = [form] { form->windowHandle()->close(); };
        whenTrue(
            form, [form] { return windowUp(form); }, close,
            [close] {
                ADD_FAILURE() << "the window never came up";
                close();
            });
    };
    std::string said;
    EXPECT_EQ(runVestoraCapturingStderr(said), 0);
    EXPECT_EQ(said.find("cannot start"), std::string::npos);
    EXPECT_TRUE(shownErrors.isEmpty());
    EXPECT_EQ(Form1, nullptr);
}

struct FailureLine {
    const char* executable;
    QString why;
    QString line;
};

class StartupFailureLine : public ::testing::TestWithParam<FailureLine> {};

TEST_P(StartupFailureLine, namesTheExecutableAndTheReasonOnOneLine) {
    const FailureLine& c = GetParam();
    EXPECT_EQ(platform::startupFailureLine(c.executable, c.why), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailureLine,
    ::testing::Values(FailureLine{"/opt/vestora/vestora", "Class not registered",
                                  "vestora: cannot start: Class not registered"},
                      FailureLine{"/opt/vestora/vestora", "could not connect\nto display :9\n",
                                  "vestora: cannot start: could not connect to display :9"},
                      FailureLine{"/opt/vestora/vestora", "",
                                  "vestora: cannot start: a failure without a message"},
                      FailureLine{"kiosk.bin", "x", "kiosk.bin: cannot start: x"},
                      FailureLine{"", "x", "vestora: cannot start: x"}));

TEST_F(StartUp, closeOnTheStartScreenEndsTheProgramWithZero) {
    TForm1::constructionProbe = [](TForm1* form) {
        // Once the loop runs and the window is up, press Close where it is drawn.
        whenTrue(
            form, [form] { return windowUp(form); },
            [form] {
                auto* close = form->findChild<QWidget*>("close");
                const QPoint at = close->mapTo(form, close->rect().center());
                QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            },
            [form] {
                ADD_FAILURE() << "the window never came up";
                form->windowHandle()->close();
            });
    };
    EXPECT_EQ(runVestora(), 0);
    EXPECT_TRUE(shownErrors.isEmpty());
    EXPECT_EQ(Form1, nullptr); // destroyed with the loop's end
}

} // namespace
