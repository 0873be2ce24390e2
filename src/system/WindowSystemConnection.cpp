#include "WindowSystemConnection.h"

#include "StartupFailure.h"

#include <QStringList>
#include <QtGlobal>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

// A message as Qt gave it, with copies of the context's strings so it can go out later.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        held.push_back({type, context.file ? context.file : "", context.line,
                        context.function ? context.function : "",
                        context.category ? context.category : "", text});
        return;
    }
    QStringList said;
    for (const HeldMessage& message : held)
        said << message.text;
    reportStartupFailure(WindowSystemConnection::failureReason(said, text));
    // Nothing of the program runs yet that would need an orderly end; returning would abort.
    std::_Exit(kStartupFailed);
}

} // namespace

WindowSystemConnection::WindowSystemConnection() {
    held.clear();
    previousHandler = qInstallMessageHandler(holdOrFail);
}

WindowSystemConnection::~WindowSystemConnection() {
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                         m.function.empty() ? nullptr : m.function.c_str(),
                                         m.category.empty() ? nullptr : m.category.c_str());
        previousHandler(m.type, context, m.text);
    }
    held.clear();
}

void WindowSystemConnection::preferWayland() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    // A kiosk compositor (cage) leaves the frame to the client, and Qt would draw a caption
    // bar inside the output: the window has no frame of its own there, its outer size is the
    // output's. Compositors that draw frames themselves still do.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

QString WindowSystemConnection::failureReason(const QStringList& heldMessages,
                                              const QString& fatalMessage) {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool needsServer = platform.isEmpty() || platform.contains(QLatin1String("xcb")) ||
                             platform.contains(QLatin1String("wayland"));
    if (needsServer && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no display to show the window on (neither DISPLAY nor "
                              "WAYLAND_DISPLAY is set)");
    // What the platform said while it tried (say, "could not connect to display :9") is the
    // reason; the fatal message that follows only says that no platform could start.
    for (const QString& message : heldMessages) {
        if (!message.trimmed().isEmpty())
            return QStringLiteral("no display: ") + message.simplified();
    }
    return QStringLiteral("no display: ") + fatalMessage.section(QLatin1Char('\n'), 0, 0);
}

} // namespace platform
