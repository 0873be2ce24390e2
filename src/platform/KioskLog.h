#pragma once
// The lines the people who run the kiosks read: one line on standard error for each thing
// they must know of (the version at start-up, a clip that is missing or damaged, an error
// box's text, a sound device that fails or comes back). systemd's journal, cage's log or a
// session's log keeps them; the program itself writes no file. Visitors never see them.

#include <QString>

namespace platform {

// "vestora: TEXT", with line breaks and runs of blanks inside TEXT made single spaces, so
// that one event is always one line of the journal.
QString kioskLogLine(const QString& text);

// Writes that line to standard error in one write, whole even when threads log at once.
void kioskLog(const QString& text);

} // namespace platform
