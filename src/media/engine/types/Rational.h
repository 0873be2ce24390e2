#pragma once
// Rational: a ratio of two integers, such as a clip's frame rate (frames per second as
// `num`/`den`), exact where a double would round. Our own type, so that what the decoder
// tells the rest of the engine carries none of its libraries' types.

namespace media::engine {

struct Rational {
    int num = 0;
    int den = 1;
    double toDouble() const { return num / static_cast<double>(den); }
};

} // namespace media::engine
