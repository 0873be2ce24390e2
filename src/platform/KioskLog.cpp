#include "KioskLog.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

QString kioskLogLine(const QString& text) {
    QString line = text.simplified();
    if (line.isEmpty())
        line = QStringLiteral("(an event without a text)");
    return QStringLiteral("vestora: ") + line;
}

void kioskLog(const QString& text) {
    const QByteArray line = kioskLogLine(text).toUtf8() + '\n';
    // One write(2) of the whole line: the kernel keeps a line of this size in one piece on a
    // pipe or the journal's socket, whatever other threads write beside it, and nothing
    // waits in a stdio buffer when the process ends.
    const char* at = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // no standard error to write to: nobody reads these lines
        at += written;
        left -= written;
    }
}

} // namespace platform
