#pragma once
// Figures of this process from /proc/self/status, for the benchmarks.

#include <fstream>
#include <string>
#include <string_view>

namespace bench {

// The field `name` (such as "VmHWM", the peak resident size) in KiB, or -1.
inline long statusKiB(std::string_view name) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key.size() == name.size() + 1 && key.compare(0, name.size(), name) == 0 &&
            key.back() == ':') {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// The process's peak resident memory so far in MiB, or -1.
inline double peakResidentMiB() {
    const long kib = statusKiB("VmHWM");
    return kib < 0 ? -1.0 : kib / 1024.0;
}

} // namespace bench
