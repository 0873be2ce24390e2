#include "Application.h"

#include "ErrorBox.h"
#include "Exception.h"
#include "Fonts.h"
#include "Form.h"
#include "KioskLog.h"
#include "ProgramPath.h"
#include "StartupFailure.h"
#include "WindowManager.h"

#include <QScreen>

#include <algorithm>

TApplication* Application = nullptr;

namespace {
TApplication::ErrorSink errorSink;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , title(platform::applicationTitle(platform::executablePath())) {
    Application = this;
    platform::setExceptionHandler([this](std::exception_ptr error) { HandleException(error); });
}

TApplication::~TApplication() {
    destroyForms();
    if (Application == this) {
        Application = nullptr;
        platform::setExceptionHandler({});
    }
}

void TApplication::Initialize() {
    platform::installFontFallbacks();
}

void TApplication::adoptForm(QWidget* form, QWidget** reference) {
    forms.push_back({form, reference, form});
    if (!mainForm)
        mainForm = form;
}

void TApplication::Run() {
    if (mainForm) {
        const auto* form = qobject_cast<TForm*>(mainForm.data());
        if (form && form->maximized()) {
            // Unmanaged, the window has no frame: its outer bounds are its own. A Wayland
            // compositor gives the size with its first configure only after the first
            // frame, so that frame is drawn at the size it will most likely give.
            if (!platform::windowManagerRuns() ||
                platformName().startsWith(QLatin1String("wayland")))
                mainForm->setGeometry(mainForm->screen()->availableGeometry());
            mainForm->showMaximized();
        } else
            mainForm->show();
        exec();
    }
    destroyForms();
}

void TApplication::Terminate() {
    quit();
}

void TApplication::destroyForms() {
    while (!forms.empty()) {
        const OwnedForm owned = forms.back();
        forms.pop_back();
        delete owned.form.data();
        if (*owned.reference == owned.address)
            *owned.reference = nullptr;
    }
}

QString TApplication::exceptionMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

void TApplication::HandleException(std::exception_ptr error) {
    ShowException(exceptionMessage(error));
}

void TApplication::HandleStartupException(std::exception_ptr error) {
    const QString message = exceptionMessage(error);
    // The line first: a supervisor's log has it even while the box waits for its OK.
    platform::reportStartupFailure(message);
    showBox(message);
}

void TApplication::ShowException(const QString& message) {
    // Whoever looks after the kiosk reads what the visitor was shown, with the file it names.
    platform::kioskLog(QStringLiteral("error: ") + platform::errorBoxText(message));
    showBox(message);
}

void TApplication::showBox(const QString& message) {
    if (errorSink)
        errorSink(title, platform::errorBoxText(message));
    else
        platform::showErrorBox(title, message);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

void TApplication::setErrorSink(ErrorSink sink) {
    errorSink = std::move(sink);
}
