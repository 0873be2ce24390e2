#pragma once
// Where the program lives. Paths are byte strings as the file system holds them (UTF-8 on
// any sane system, but nothing here decodes them): "/" never occurs inside a multi-byte
// UTF-8 sequence, so cutting at the last "/" byte always lands on a character boundary.

#include <string>
#include <string_view>

namespace platform {

// The directory part of an executable's full path: everything up to and including the
// last "/", then that final "/" dropped unless the character before it is a "/" as well
// or there is none (the root). So "/opt/vestora/vestora" gives "/opt/vestora", "/vestora"
// gives "/", and a name with no "/" at all gives "".
std::string directoryPart(std::string_view path);

// The full path of the running executable with symbolic links resolved, so a link in
// /usr/local/bin still finds the clips installed beside the real program. Empty when the
// system cannot tell.
std::string executablePath();

} // namespace platform
