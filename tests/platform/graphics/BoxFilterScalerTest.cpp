/*
 * Holds the scaler to Cairo's own output, pixel for pixel. A generated picture is drawn twice
 * through the same matrix and rectangle, once by Cairo and once by the scaler, and the two ARGB32
 * targets are compared as raw 32-bit words. A second test hands over draws that must be declined
 * and compares the target with a blank surface. Surfaces free themselves through their deleter, so
 * an ASSERT that leaves a test early does not leak them.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/graphics/BoxFilterScaler.h"

namespace {

using platform::BoxFilterScaler;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Cairo clears a new image surface to zero, so targets start as transparent black; the comparisons
// rely on that wherever nothing is drawn.
Surface surface(cairo_format_t format, int width, int height) {
    return {cairo_image_surface_create(format, width, height), &cairo_surface_destroy};
}

// A busy picture (every pixel its own premultiplied colour, some of them
// translucent), so that any difference in weights or rounding shows. An
// RGB24 picture keeps noise in its unused high byte.
Surface busyPicture(cairo_format_t format, int width, int height) {
    Surface picture = surface(format, width, height);
    // Seeded from the size alone, so a failing case shows the same pixels on the next run; 5 x 3
    // starts from 5 * 7919 + 3 = 39598.
    uint32_t state = uint32_t(width * 7919 + height);
    const auto next = [&state] {
        // Unsigned arithmetic wraps at 32 bits by definition. The lowest bits of such a generator
        // repeat quickly, so the low eight are dropped.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    unsigned char* bytes = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bytes + y * stride);
        for (int x = 0; x < width; ++x) {
            // The condition groups as (RGB24 or x % 5) ? 255 : random, so only columns 0, 5, 10
            // and so on of an ARGB32 picture can be translucent.
            const uint32_t alpha = format == CAIRO_FORMAT_RGB24 || x % 5 ? 255 : next() % 256;
            const uint32_t high = format == CAIRO_FORMAT_RGB24 ? next() % 256 : alpha;
            // The modulus keeps a channel from exceeding alpha, as premultiplied pixels require;
            // with alpha 0 it is 1, which gives 0 and never divides by zero.
            const uint32_t red = next() % (alpha + 1), green = next() % (alpha + 1), blue = next() % (alpha + 1);
            row[x] = (high << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    // The pixels were written behind Cairo's back, so it has to be told before it draws from them.
    cairo_surface_mark_dirty(picture.get());
    return picture;
}

// The toolkit's own draw: the picture under the matrix, edges extended,
// with the good filter, clipped to the rectangle of a fresh target.
Surface drawnByCairo(cairo_surface_t* picture, const cairo_matrix_t& m, const std::array<int, 4>& rect) {
    // The target ends where the rectangle ends: {7, 5, 150, 100} gives 150 x 100 pixels, with the
    // 7 left columns and 5 top rows left clear.
    Surface target = surface(CAIRO_FORMAT_ARGB32, rect[2], rect[3]);
    cairo_t* cr = cairo_create(target.get());
    // Clipped before the matrix is set, so the rectangle counts in target pixels and is not scaled
    // with the picture.
    cairo_rectangle(cr, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // The source is fixed to the matrix in force at this call, so it must follow cairo_set_matrix.
    // The context keeps its own reference, which lets the pattern be destroyed below.
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_flush(target.get());
    return target;
}

// The first pixel where the two targets differ, or -1.
long firstDifference(cairo_surface_t* a, cairo_surface_t* b) {
    // Only the first surface's size is read, so the second must be at least as large. In a target
    // 60 wide, a difference at (3, 2) returns 2 * 60 + 3 = 123.
    const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
    for (int y = 0; y < height; ++y) {
        const auto* rowA = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                             y * cairo_image_surface_get_stride(a));
        const auto* rowB = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                             y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < width; ++x)
            if (rowA[x] != rowB[x]) return long(y) * width + x;
    }
    return -1;
}

struct Draw {
    const char* what;
    cairo_format_t format;
    int width, height;
    double scaleX, scaleY;
    // {x0, y0, x1, y1}; x1 and y1 of 0 stand for the scaled picture's size.
    std::array<int, 4> rect;
};

}  // namespace

// Every draw it takes gives, pixel for pixel, what Cairo's own draw gives.
TEST(BoxFilterScalerTest, DrawsExactlyTheToolkitsPixels) {
    // Both scales stay above a half and at least one is under three quarters; the declined draws
    // below probe the other side of those bounds.
    const Draw draws[] = {
        {"a card background, opaque", CAIRO_FORMAT_RGB24, 1080, 680, 702.0 / 1080, 442.0 / 680, {0, 0, 0, 0}},
        {"artwork with alpha", CAIRO_FORMAT_ARGB32, 216, 136, 140.0 / 216, 88.0 / 136, {0, 0, 0, 0}},
        {"a rectangle inside the target", CAIRO_FORMAT_ARGB32, 300, 200, 0.6, 0.6, {7, 5, 150, 100}},
        {"unequal scales", CAIRO_FORMAT_RGB24, 257, 131, 0.53, 0.71, {0, 0, 0, 0}},
        {"one side over three quarters", CAIRO_FORMAT_ARGB32, 200, 150, 0.9, 0.55, {0, 0, 0, 0}},
        {"the other side over three quarters", CAIRO_FORMAT_ARGB32, 150, 200, 0.55, 0.95, {3, 0, 0, 0}},
        {"the target wider than the picture", CAIRO_FORMAT_ARGB32, 64, 48, 0.74, 0.74, {0, 0, 60, 40}},
        {"a few pixels", CAIRO_FORMAT_RGB24, 5, 3, 0.7, 0.7, {0, 0, 0, 0}},
    };
    for (const auto& d : draws) {
        SCOPED_TRACE(d.what);
        Surface picture = busyPicture(d.format, d.width, d.height);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, d.scaleX, d.scaleY);
        std::array<int, 4> rect = d.rect;
        // The size is cut to whole pixels, 257 * 0.53 = 136.21 becoming 136. Both draws share the
        // result, so the rounding cannot set them apart.
        if (rect[2] == 0) rect[2] = int(d.width * d.scaleX);
        if (rect[3] == 0) rect[3] = int(d.height * d.scaleY);
        Surface expected = drawnByCairo(picture.get(), m, rect);
        Surface drawn = surface(CAIRO_FORMAT_ARGB32, rect[2], rect[3]);
        ASSERT_TRUE(BoxFilterScaler::paint(picture.get(), m, rect, drawn.get()));
        EXPECT_EQ(firstDifference(drawn.get(), expected.get()), -1);
    }
}

// Draws it would not give exactly are left to the caller, the target untouched.
TEST(BoxFilterScalerTest, LeavesOtherDrawsToTheToolkit) {
    struct Declined {
        const char* what;
        cairo_format_t format;
        cairo_matrix_t matrix;
    };
    // The matrix members run xx, yx, xy, yy, x0, y0, so the fifth number is the horizontal shift
    // and {0, 0.6, -0.6, 0} is a quarter turn.
    const Declined declined[] = {
        {"both sides over three quarters (bilinear)", CAIRO_FORMAT_ARGB32, {0.8, 0, 0, 0.8, 0, 0}},
        {"a half (depends on the translation)", CAIRO_FORMAT_ARGB32, {0.5, 0, 0, 0.6, 0, 0}},
        {"under a half (a wider kernel)", CAIRO_FORMAT_ARGB32, {0.4, 0, 0, 0.6, 0, 0}},
        {"moved", CAIRO_FORMAT_ARGB32, {0.6, 0, 0, 0.6, 3, 0}},
        {"turned", CAIRO_FORMAT_ARGB32, {0, 0.6, -0.6, 0, 0, 0}},
        {"flipped", CAIRO_FORMAT_ARGB32, {-0.6, 0, 0, 0.6, 0, 0}},
        {"an alpha-only picture", CAIRO_FORMAT_A8, {0.6, 0, 0, 0.6, 0, 0}},
    };
    for (const auto& d : declined) {
        SCOPED_TRACE(d.what);
        // An A8 pixel is one byte, while busyPicture writes four for each and would run past the
        // rows.
        Surface picture = d.format == CAIRO_FORMAT_A8 ? surface(CAIRO_FORMAT_A8, 100, 80)
                                                      : busyPicture(d.format, 100, 80);
        Surface target = surface(CAIRO_FORMAT_ARGB32, 60, 48);
        Surface blank = surface(CAIRO_FORMAT_ARGB32, 60, 48);
        EXPECT_FALSE(BoxFilterScaler::paint(picture.get(), d.matrix, {0, 0, 60, 48}, target.get()));
        EXPECT_EQ(firstDifference(target.get(), blank.get()), -1);
    }
    // A rectangle outside the target is refused as well.
    Surface picture = busyPicture(CAIRO_FORMAT_ARGB32, 100, 80);
    Surface target = surface(CAIRO_FORMAT_ARGB32, 60, 48);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 0.6, 0.6);
    // The picture scales to exactly 60 x 48, so the one column too many is what gets this draw
    // refused.
    EXPECT_FALSE(BoxFilterScaler::paint(picture.get(), m, {0, 0, 61, 48}, target.get()));
}
