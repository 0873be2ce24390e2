#pragma once
// What the kiosk's log hears of a start-up: at once, the version, where the clips are read
// from and the window system; then, once the decoding libraries are loaded, each clip that
// is missing, unreadable or not exactly its frame count (the clip checker's verdict), and a
// last line saying how many need attention. The clips are decoded on a thread of the lowest
// priority, so a playing clip, and its sound first, always go before the check. Destroying
// the report stops the check within a picture's decoding.

#include <QObject>

#include <string>
#include <thread>

namespace app {

// "version 0.2.0 (package 0.2.0-1), clips in /opt/vestora, window system xcb".
QString startupLine(const std::string& clipDir, const QString& windowSystem);

class StartupReport {
public:
    // Logs the start-up line and starts the check once the libraries are loaded.
    StartupReport(std::string clipDir, const QString& windowSystem);
    ~StartupReport();
    StartupReport(const StartupReport&) = delete;
    StartupReport& operator=(const StartupReport&) = delete;

private:
    void startCheck();

    std::string dir;
    QObject lifetime; // the wait for the libraries calls back only while the report lives
    std::jthread check;
};

} // namespace app
