#pragma once
// PictureBounds: the size of the area a clip's pictures may cover, in layout units, and the
// device pixel ratio of the screen it is on, written by the GUI thread when the display
// element is laid out, resized or moved to another screen, read by the decode thread for
// every picture it converts. A single atomic word, so neither side ever waits and the two
// are never read from different writes.

#include <QSize>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace media::engine {

class PictureBounds {
public:
    // The ratio is kept in 1/1024ths: 1, 1.25, 1.5 and 2 exactly, others within a hair.
    static constexpr int kRatioUnits = 1024;

    void set(QSize size, double ratio = 1.0) {
        const auto w = static_cast<std::uint64_t>(std::clamp(size.width(), 0, kMaxSide));
        const auto h = static_cast<std::uint64_t>(std::clamp(size.height(), 0, kMaxSide));
        const auto r = static_cast<std::uint64_t>(
            std::clamp(static_cast<int>(std::lround(ratio * kRatioUnits)), 1, 0xffff));
        packed.store(w << 40 | h << 16 | r, std::memory_order_relaxed);
    }
    // The area, in layout units.
    QSize get() const { return read().size; }
    // The area and the ratio, from one write.
    struct Reading {
        QSize size;
        double ratio = 1.0;
    };
    Reading read() const {
        const std::uint64_t value = packed.load(std::memory_order_relaxed);
        return {{static_cast<int>(value >> 40), static_cast<int>((value >> 16) & kMaxSide)},
                static_cast<double>(value & 0xffff) / kRatioUnits};
    }

private:
    static constexpr int kMaxSide = 0xffffff;
    std::atomic<std::uint64_t> packed{kRatioUnits};
};

} // namespace media::engine
