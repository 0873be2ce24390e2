#pragma once
// Turning failures into sentences at the engine's edge. Every failure to open a clip reads
// "Cannot open PATH: REASON" with the reason in plain words; FFmpeg's error codes never
// reach the user on their own. Pure functions, any thread.

#include <string>

namespace media::engine {

// Throws Exception("Cannot open PATH: REASON").
[[noreturn]] void throwOpenError(const std::string& path, const std::string& reason);

// Plain words for an FFmpeg error code met while opening or reading a file.
std::string describeError(int averror);

} // namespace media::engine
