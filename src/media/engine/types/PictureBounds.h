#pragma once
// PictureBounds: the size of the area a clip's pictures may cover, written by the GUI
// thread when the display element is laid out or resized, read by the decode thread for
// every picture it converts. A single atomic word, so neither side ever waits.

#include <QSize>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace media::engine {

class PictureBounds {
public:
    void set(QSize size) {
        const auto w = static_cast<std::uint32_t>(std::max(0, size.width()));
        const auto h = static_cast<std::uint32_t>(std::max(0, size.height()));
        packed.store(static_cast<std::uint64_t>(w) << 32 | h, std::memory_order_relaxed);
    }
    QSize get() const {
        const std::uint64_t value = packed.load(std::memory_order_relaxed);
        return {static_cast<int>(value >> 32), static_cast<int>(value & 0xffffffffu)};
    }

private:
    std::atomic<std::uint64_t> packed{0};
};

} // namespace media::engine
