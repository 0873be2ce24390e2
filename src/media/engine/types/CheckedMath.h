#pragma once
// Arithmetic on numbers a file controls (timestamps, lengths, time bases). A damaged file
// can put them anywhere in the 64-bit range, where a plain sum or difference overflows,
// which C++ leaves undefined; these say when a result does not fit, and the caller treats
// the number as missing. Beyond 2^53 a double no longer holds every whole number, so a
// time converted to frames from there counts no single frame and is refused as well.
//
// Threads: pure functions, any thread.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace media::engine {

inline std::optional<std::int64_t> checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

inline std::optional<std::int64_t> checkedSub(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return std::nullopt;
    return difference;
}

// a + b, held at the end of the range it would pass.
inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

// `value` rounded to the nearest whole number, or nothing when it is not finite or lies
// beyond ±2^53.
inline std::optional<std::int64_t> wholeNumberOf(double value) {
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (!std::isfinite(value) || std::abs(value) > kExact)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(value));
}

} // namespace media::engine
