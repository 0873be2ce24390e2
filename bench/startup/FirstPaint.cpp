#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double millisecondsSinceLaunch()
{
    const char* launch = std::getenv("VESTORA_BENCH_LAUNCH_NS");
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long double nowNs = now.tv_sec * 1e9L + now.tv_nsec;
    return launch ? static_cast<double>((nowNs - std::strtold(launch, nullptr)) / 1e6L) : -1.0;
}

double peakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

FirstPaint::FirstPaint(QObject* window)
    : QObject(window)
{
    window->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest && !reported) {
        reported = true;
        // The update request paints and flushes the window; report right after it.
        QTimer::singleShot(0, [] {
            std::printf("first_paint_ms: %.1f\npeak_rss_mib: %.1f\n", millisecondsSinceLaunch(),
                        peakRssMiB());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return false;
}
