#pragma once
// Reaching the window system (an X server or a Wayland compositor). Qt answers one it
// cannot reach (no DISPLAY, a dead X server, no usable platform plugin) with a fatal
// message and abort(): a core file and the exit status of a crash, which a supervisor
// cannot tell from a crash of a running program. While a WindowSystemConnection stands,
// Qt's messages are held back; a fatal one ends the process at once with one line on
// standard error saying why and the start-up failure's exit code. Once the window system
// is reached, the held messages go out as they would have.

#include <QString>

namespace platform {

class WindowSystemConnection {
public:
    WindowSystemConnection();
    ~WindowSystemConnection();
    WindowSystemConnection(const WindowSystemConnection&) = delete;
    WindowSystemConnection& operator=(const WindowSystemConnection&) = delete;

    // On a Wayland session, Qt's own Wayland platform, with X11 (XWayland) where the
    // platform is not installed, unless QT_QPA_PLATFORM already says otherwise; and no
    // caption bar drawn by Qt itself. Call before the application object exists.
    static void preferWayland();

    // Why Qt could not reach the window system, in one line: from the environment when it
    // names none at all, else from what Qt said while it tried (`heldMessages`, oldest first)
    // and its fatal message.
    static QString failureReason(const QStringList& heldMessages, const QString& fatalMessage);
};

} // namespace platform
