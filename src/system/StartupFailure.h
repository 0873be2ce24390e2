#pragma once
// A start-up that fails is a failure: the process says why on standard error, in one line a
// supervisor's log keeps (systemd's journal, a kiosk session's restart loop), and ends with a
// non-zero exit code, so Restart=on-failure restarts it while a normal Close (exit 0) does not.

#include <QString>
#include <string_view>

namespace platform {

inline constexpr int kStartupFailed = 1;

// "NAME: cannot start: WHY" on one line, NAME being the executable's file name; line breaks
// inside WHY become spaces, and an empty WHY says that no reason was given.
QString startupFailureLine(std::string_view executablePath, const QString& why);

// Writes that line for the running executable to standard error.
void reportStartupFailure(const QString& why);

} // namespace platform
