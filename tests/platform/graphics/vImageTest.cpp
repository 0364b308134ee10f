/*
 * Checks box blurs, channel mixing by a matrix and rescaling on small buffers of 32-bit pixels.
 * Expected values come from arithmetic simple enough to do by hand or, for the blur, from a slow
 * direct sum over each box. A pixel is one word with alpha in the top byte, then red, green and
 * blue, and pixel (x, y) is at y * width + x. The buffers are sized by the caller beforehand, and
 * the operations report bad arguments through their return code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdlib>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/vImage.h"

namespace {

using namespace platform;

// An opaque black square of `side` pixels with one white pixel in its middle.
vImageBuffer dot(size_t side) {
    vImageBuffer buffer(side, side);
    for (size_t i = 0; i < side * side; ++i) buffer.data()[i] = 0xFF000000u;
    // An odd side has a true middle: for 21 it is (10, 10), at index 220.
    buffer.data()[(side / 2) * side + side / 2] = 0xFFFFFFFFu;
    return buffer;
}

uint8_t red(const vImageBuffer& b, size_t x, size_t y) { return uint8_t(b.data()[y * b.width() + x] >> 16); }

TEST(vImageTest, BoxBlurOfADotSpreadsOverTheBox) {
    const vImageBuffer source = dot(21);
    vImageBuffer once(21, 21);
    ASSERT_EQ(vImageBoxConvolve_ARGB8888(source, once, 5, 5, kvImageEdgeExtend), kvImageNoError);
    for (size_t y = 0; y < 21; ++y) {
        for (size_t x = 0; x < 21; ++x) {
            // The coordinates are made signed before subtracting, as a size_t below 10 would wrap
            // to a huge number. A side of 5 reaches 2 pixels each way, and 255 / 25 = 10.2 rounds
            // to 10.
            const bool inBox = std::labs(long(x) - 10) <= 2 && std::labs(long(y) - 10) <= 2;
            // 255 spread over 25 pixels; alpha stays opaque everywhere.
            EXPECT_EQ(red(once, x, y), inBox ? 10 : 0) << x << "," << y;
            EXPECT_EQ(once.data()[y * 21 + x] >> 24, 255u);
        }
    }
    // Three passes, as the blurred backgrounds make them, reach three times as far.
    vImageBuffer a = dot(21), b(21, 21);
    vImageBoxConvolve_ARGB8888(a, b, 3, 3, kvImageEdgeExtend);
    vImageBoxConvolve_ARGB8888(b, a, 3, 3, kvImageEdgeExtend);
    // The passes swap the two buffers, so after an odd number the result is in `b`. Each reaches
    // one pixel further: rounding at every pass gives 17 at the middle, 14 beside it and 3 at (12,
    // 12), while pixels four away stay 0.
    vImageBoxConvolve_ARGB8888(a, b, 3, 3, kvImageEdgeExtend);
    EXPECT_GT(red(b, 10, 10), red(b, 11, 10));
    EXPECT_GT(red(b, 12, 12), 0);
    EXPECT_EQ(red(b, 14, 10), 0);
    EXPECT_EQ(red(b, 10, 6), 0);
}

TEST(vImageTest, BlurExtendsEdgesAndRefusesEvenKernels) {
    vImageBuffer flat(8, 8), out(8, 8);
    for (size_t i = 0; i < 64; ++i) flat.data()[i] = 0xFF336699u;
    // In an even picture any mean is the colour itself. A 7 x 7 box overhangs the 8 x 8 edges, so
    // counting outside pixels as black would darken the border.
    ASSERT_EQ(vImageBoxConvolve_ARGB8888(flat, out, 7, 7, kvImageEdgeExtend), kvImageNoError);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(out.data()[i], 0xFF336699u);
    // One even side is enough for refusal, since such a box has no middle pixel.
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(flat, out, 4, 3, kvImageEdgeExtend), kvImageInvalidKernelSize);
    vImageBuffer other(4, 4);
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(flat, other, 3, 3, kvImageEdgeExtend), kvImageBufferSizeMismatch);
    // In place works too.
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(flat, flat, 3, 3, kvImageEdgeExtend), kvImageNoError);
    EXPECT_EQ(flat.data()[0], 0xFF336699u);
}

// Each channel is the rounded mean of its box, half up, whatever the box's
// size: checked against the sums themselves on a busy picture, including
// boxes whose sums divide exactly.
TEST(vImageTest, BlurGivesTheRoundedMeanOfEachBox) {
    const size_t width = 23, height = 17;
    vImageBuffer source(width, height);
    // A fixed seed and wrapping unsigned arithmetic give the same picture on every run, so a
    // failure can be repeated.
    uint32_t state = 12345;
    for (size_t i = 0; i < width * height; ++i) {
        state = state * 1664525u + 1013904223u;
        // Plenty of whole colours, so that exact quotients come up.
        source.data()[i] = (i % 3 == 0) ? 0xFF000000u | (state >> 8 & 0x00FF00FFu) : state;
    }
    // Height comes first. 1 x 1 must leave the picture as it is, 1 x 9 blurs along rows only, and
    // 75 x 75 reaches 37 pixels each way, past both edges of the 23 x 17 picture.
    const std::pair<uint32_t, uint32_t> kernels[] = {{1, 1}, {3, 3}, {5, 3}, {1, 9}, {7, 7}, {15, 21}, {75, 75}};
    for (const auto& [kernelHeight, kernelWidth] : kernels) {
        SCOPED_TRACE(testing::Message() << kernelHeight << "x" << kernelWidth);
        vImageBuffer out(width, height);
        ASSERT_EQ(vImageBoxConvolve_ARGB8888(source, out, kernelHeight, kernelWidth, kvImageEdgeExtend), kvImageNoError);
        const long rx = long(kernelWidth / 2), ry = long(kernelHeight / 2);
        const uint64_t area = uint64_t(kernelWidth) * kernelHeight;
        for (long y = 0; y < long(height); ++y) {
            for (long x = 0; x < long(width); ++x) {
                for (int shift = 0; shift < 32; shift += 8) {
                    uint64_t sum = 0;
                    for (long dy = -ry; dy <= ry; ++dy)
                        for (long dx = -rx; dx <= rx; ++dx) {
                            // Clamping repeats the edge pixel for places outside, so x = -3 reads
                            // column 0 and each box still counts its full area.
                            const long sx = std::clamp(x + dx, 0L, long(width) - 1);
                            const long sy = std::clamp(y + dy, 0L, long(height) - 1);
                            sum += source.data()[size_t(sy) * width + size_t(sx)] >> shift & 0xFF;
                        }
                    // Adding half the area rounds to nearest: for 9 pixels a sum of 13 gives 17 /
                    // 9 = 1 and 14 gives 18 / 9 = 2. The areas are odd, so exact halves do not
                    // occur.
                    const uint64_t expected = std::min<uint64_t>(255, (sum + area / 2) / area);
                    ASSERT_EQ(out.data()[size_t(y) * width + size_t(x)] >> shift & 0xFF, expected)
                        << x << "," << y << " channel " << shift / 8;
                }
            }
        }
    }
}

TEST(vImageTest, MatrixMultiplyMixesChannels) {
    vImageBuffer source(1, 1), out(1, 1);
    source.data()[0] = 0xFF40C020u;  // r 0x40, g 0xC0, b 0x20
    // Entries are fixed point with 256 standing for 1, matching the divisor of 256 passed to the
    // call.
    const int16_t identity[16] = {256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256};
    ASSERT_EQ(vImageMatrixMultiply_ARGB8888(source, out, identity, 256, 0), kvImageNoError);
    EXPECT_EQ(out.data()[0], 0xFF40C020u);
    // Saturation 0 of the blurred backgrounds: every colour channel the same grey.
    const double s = 0;
    // Rows are the source channels in the order blue, green, red, alpha, and columns are the
    // results. With s at 0 the three colour columns are equal, which makes the result grey.
    const double rows[4][4] = {{0.0722 + 0.9278 * s, 0.0722 - 0.0722 * s, 0.0722 - 0.0722 * s, 0},
                               {0.7152 - 0.7152 * s, 0.7152 + 0.2848 * s, 0.7152 - 0.7152 * s, 0},
                               {0.2126 - 0.2126 * s, 0.2126 - 0.2126 * s, 0.2126 + 0.7873 * s, 0},
                               {0, 0, 0, 1}};
    int16_t matrix[16];
    // The weights round to 18, 183 and 54. For this pixel, (32 * 18 + 192 * 183 + 64 * 54) / 256 =
    // 153, against 153.2 unrounded.
    for (int i = 0; i < 16; ++i) matrix[i] = int16_t(std::lround(rows[i / 4][i % 4] * 256));
    ASSERT_EQ(vImageMatrixMultiply_ARGB8888(source, out, matrix, 256, 0), kvImageNoError);
    const uint32_t v = out.data()[0];
    EXPECT_EQ((v >> 16) & 0xFF, (v >> 8) & 0xFF);
    EXPECT_EQ((v >> 8) & 0xFF, v & 0xFF);
    EXPECT_NEAR(double(v & 0xFF), 0.2126 * 0x40 + 0.7152 * 0xC0 + 0.0722 * 0x20, 1.5);
    EXPECT_EQ(v >> 24, 0xFFu);
    EXPECT_EQ(vImageMatrixMultiply_ARGB8888(source, out, identity, 0, 0), kvImageInvalidParameter);
}

TEST(vImageTest, ScalingFastAndHighQuality) {
    // A one-pixel checkerboard: the high-quality mode averages it to grey.
    vImageBuffer board(100, 100);
    for (size_t y = 0; y < 100; ++y) {
        for (size_t x = 0; x < 100; ++x) board.data()[y * 100 + x] = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    vImageBuffer fine(10, 10), fast(10, 10);
    ASSERT_EQ(vImageScale_ARGB8888(board, fine, kvImageHighQualityResampling), kvImageNoError);
    ASSERT_EQ(vImageScale_ARGB8888(board, fast, kvImageNoFlags), kvImageNoError);
    for (size_t i = 0; i < 100; ++i) {
        // Each result pixel covers about 10 x 10 source pixels, half of them white, so it lies
        // near 127.5. The fast mode is checked for opacity only, as it is not asked to average.
        EXPECT_NEAR(double((fine.data()[i] >> 8) & 0xFF), 128, 24) << i;
        EXPECT_EQ(fast.data()[i] >> 24, 0xFFu);
    }
    // Enlarging keeps the corners' colours.
    vImageBuffer two(2, 1), wide(20, 10);
    two.data()[0] = 0xFFFF0000u;
    two.data()[1] = 0xFF0000FFu;
    vImageScale_ARGB8888(two, wide, kvImageHighQualityResampling);
    EXPECT_EQ(wide.data()[0], 0xFFFF0000u);
    // Index 19 is the right end of the first row of 20.
    EXPECT_EQ(wide.data()[19], 0xFF0000FFu);
    // To and from images.
    auto image = wide.makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(0, 0), (CGPixel{255, 0, 0, 255}));
    EXPECT_EQ(vImageBuffer::fromImage(*image).data()[19], 0xFF0000FFu);
}

}  // namespace
