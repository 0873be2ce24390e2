#pragma once
// The application's error box: a critical icon, the message and one OK button, captioned
// with the application title derived from the executable's file name.

#include <QString>
#include <string_view>

namespace platform {

// The title: the executable's file name up to its first ".", with every character after
// the first in lower case ("VESTORA.bin" gives "Vestora").
QString applicationTitle(std::string_view executablePath);

// The text shown for a message: a full stop is appended when the last character sorts
// after "." (so "Disk full" gets one, "Done." and "Really?" do not, "" stays empty).
QString errorBoxText(const QString& message);

// Shows the box modally and returns when the user has pressed OK.
void showErrorBox(const QString& caption, const QString& message);

} // namespace platform
