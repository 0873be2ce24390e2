#include "StartupReport.h"

#include "ClipCheck.h"
#include "Engine.h"
#include "KioskLog.h"
#include "Version.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace app {

QString startupLine(const std::string& clipDir, const QString& windowSystem) {
    return QStringLiteral("version %1 (package %2), clips in %3, window system %4")
        .arg(QLatin1String(kVersion), QLatin1String(kPackageVersion),
             QString::fromStdString(clipDir), windowSystem);
}

StartupReport::StartupReport(std::string clipDir, const QString& windowSystem)
    : dir(std::move(clipDir)) {
    platform::kioskLog(startupLine(dir, windowSystem));
    media::engine::whenLibrariesReady(&lifetime, [this] { startCheck(); });
}

StartupReport::~StartupReport() {
    // The jthread asks the check to stop and joins it; the decoding it is in stops as a
    // player's does.
    check = {};
}

void StartupReport::startCheck() {
    if (!media::engine::librariesReady())
        return; // the first open says why, in its box and its line
    check = std::jthread([dir = dir](std::stop_token stop) {
        pthread_setname_np(pthread_self(), "clip-check");
        // Linux gives each thread a nice value of its own, and a thread started from here
        // (the count's decode thread) inherits it.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        const auto problems = media::checkClips(
            dir,
            [](const media::ClipVerdict& verdict) {
                if (!verdict.needsAttention())
                    return;
                QString text = media::verdictText(verdict);
                const auto captions = verdict.captions.status;
                if (captions == media::ClipVerdict::Captions::Status::Unreadable ||
                    captions == media::ClipVerdict::Captions::Status::PastEnd)
                    text += QStringLiteral("; ") + media::captionsText(verdict);
                platform::kioskLog(
                    QStringLiteral("clip %1: %2").arg(QString::fromStdString(verdict.path), text));
            },
            stop);
        if (!problems)
            return;
        if (*problems == 0)
            platform::kioskLog(QStringLiteral("clips: all %1 in place, each of its exact length")
                                   .arg(media::kClipCount));
        else
            platform::kioskLog(QStringLiteral("clips: %1 of %2 need attention (check-clips %3 "
                                              "says the same)")
                                   .arg(*problems)
                                   .arg(media::kClipCount)
                                   .arg(QString::fromStdString(dir)));
    });
}

} // namespace app
