#include "KioskLog.h"

#include <cstdio>

namespace platform {

QString kioskLogLine(const QString& text) {
    QString line = text.simplified();
    if (line.isEmpty())
        line = QStringLiteral("(an event without a text)");
    return QStringLiteral("vestora: ") + line;
}

void kioskLog(const QString& text) {
    const QByteArray line = kioskLogLine(text).toUtf8();
    // Standard error is unbuffered: stdio formats the whole line first and hands it to the
    // kernel in one write, under the stream's lock, so a line stays in one piece on a pipe or
    // the journal's socket whatever other threads write beside it, and nothing waits in a
    // buffer when the process ends.
    std::fprintf(stderr, "%s\n", line.constData());
}

} // namespace platform
