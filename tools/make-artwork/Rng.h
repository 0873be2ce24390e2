#pragma once
// A small seeded generator (SplitMix64). The standard distributions are implementation
// defined, so the artwork draws its own numbers to come out byte-identical on every run.

#include <cstdint>

namespace artwork {

class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double range(double low, double high) { return low + (high - low) * unit(); }
    // Roughly bell-shaped in [-1, 1]: the mean of three uniforms, recentred.
    double bell() { return (unit() + unit() + unit()) * (2.0 / 3.0) - 1.0; }

private:
    std::uint64_t state;
};

} // namespace artwork
