// What a picture changes from the one before it, as the Wayland output damages it: nothing
// for the same picture, the rectangle round a change, rows a few apart in one band and rows
// farther apart in bands of their own, each as wide as its changes, and past the most bands
// one rectangle round them all. Pictures with rows longer than their pixels, as a shared
// image's may be.

#include "PictureChange.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using media::engine::changedPart;
using media::engine::kJoinRows;
using media::engine::kMaxBands;

namespace {

constexpr QSize kSize(64, 100);

struct Case {
    const char* name;
    std::vector<QRect> painted; // what the second picture paints over the first
    std::vector<QRect> changed; // what is expected back
};

// kMaxBands + 1 single rows, too far apart to join: more bands than are kept.
constexpr int kApart = kJoinRows + 2;
std::vector<QRect> manyRows() {
    std::vector<QRect> rows;
    for (int i = 0; i <= kMaxBands; ++i)
        rows.emplace_back(i, i * kApart, 3, 1);
    return rows;
}

const std::vector<Case> kCases = {
    {"same", {}, {}},
    {"one pixel", {QRect(10, 20, 1, 1)}, {QRect(10, 20, 1, 1)}},
    {"corners of the picture",
     {QRect(0, 0, 1, 1), QRect(63, 99, 1, 1)},
     {QRect(0, 0, 1, 1), QRect(63, 99, 1, 1)}},
    {"a block", {QRect(5, 6, 20, 10)}, {QRect(5, 6, 20, 10)}},
    {"rows a few apart in one band",
     {QRect(2, 10, 4, 1), QRect(30, 10 + kJoinRows, 4, 1)},
     {QRect(2, 10, 32, kJoinRows + 1)}},
    {"rows far apart in two bands",
     {QRect(2, 2, 4, 2), QRect(40, 30, 10, 3)},
     {QRect(2, 2, 4, 2), QRect(40, 30, 10, 3)}},
    {"whole rows", {QRect(0, 7, 64, 2)}, {QRect(0, 7, 64, 2)}},
    {"more bands than are kept", manyRows(), {QRect(0, 0, kMaxBands + 3, kMaxBands* kApart + 1)}},
};

class PictureChange : public testing::TestWithParam<Case> {};

TEST_P(PictureChange, IsWhatTheSecondPicturePaintedOverTheFirst) {
    const Case& c = GetParam();
    // Rows of 80 pixels for pictures of 64: what lies past a row's pixels is never read.
    QImage memoryA(80, kSize.height(), QImage::Format_RGB32);
    QImage memoryB(80, kSize.height(), QImage::Format_RGB32);
    memoryA.fill(QColor(20, 40, 60));
    memoryB.fill(QColor(20, 40, 60));
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = kSize.width(); x < 80; ++x)
            memoryB.setPixel(x, y, qRgb(255, y, x));
    for (const QRect& r : c.painted)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                memoryB.setPixel(x, y, qRgb(200, 10, 10));
    const QRegion changed =
        changedPart(memoryA.constBits(), memoryB.constBits(), kSize, memoryA.bytesPerLine());
    QRegion expected;
    for (const QRect& r : c.changed)
        expected += r;
    EXPECT_EQ(changed, expected);
    EXPECT_LE(changed.rectCount(), kMaxBands);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureChange, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

} // namespace
