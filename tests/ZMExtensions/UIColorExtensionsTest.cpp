/*
 * Checks the conversions between hex text, integers and colours, mostly by going there and back.
 * The two loops cover the 256 levels of grey and of single channels, and the last test feeds in
 * components outside the normal range.
 */
#include "ZMExtensions/UIColor+Extensions.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using platform::UIColor;

TEST(UIColorExtensionsTest, HexTextsAndIntegers) {
    EXPECT_EQ(zm::colorWithHexString("#1A2B3C"), zm::colorWithHexString("1a2b3c"));
    EXPECT_EQ(zm::toHexString(zm::colorWithHexString("#1A2B3C")), "#1a2b3c");
    EXPECT_EQ(zm::colorWithHexString(" \t#00FF00\n"), UIColor::greenColor());
    // Six characters remain but reading stops at G, so the value is 0x12345, padded to "#012345".
    EXPECT_EQ(zm::toHexString(zm::colorWithHexString("12345G")), "#012345");
    for (const char* black : {"#123", "#12345678", "", "#XYZXYZ", "##123456"}) {
        SCOPED_TRACE(black);
        EXPECT_EQ(zm::colorWithHexString(black), UIColor::blackColor());
    }
    // Bits above the lowest 24 are ignored: the leading 1 is dropped and FF8000 remains, with full
    // alpha.
    const auto c = zm::colorWithHexInt(0x1FF8000);
    EXPECT_EQ(zm::toHexString(c), "#ff8000");
    EXPECT_DOUBLE_EQ(c.red, 1.0);
    EXPECT_DOUBLE_EQ(c.green, 128.0 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue, 0.0);
    EXPECT_DOUBLE_EQ(c.alpha, 1.0);
}

TEST(UIColorExtensionsTest, EveryGreyLevelRoundTrips) {
    for (int v = 0; v <= 255; ++v) {
        // Eight characters hold the "#", six digits and the terminator.
        char expected[8];
        std::snprintf(expected, sizeof expected, "#%02x%02x%02x", v, v, v);
        EXPECT_EQ(zm::toHexString(zm::colorWithRed(v, v, v)), expected) << v;
    }
}

TEST(UIColorExtensionsTest, EveryHexValueOfAChannelRoundTrips) {
    for (uint32_t v = 0; v <= 255; ++v) {
        // Moving the value through one channel at a time shows a swapped channel, which equal grey
        // components would hide.
        for (const uint32_t shift : {16u, 8u, 0u}) {
            const uint32_t value = v << shift;
            char expected[8];
            std::snprintf(expected, sizeof expected, "#%06x", value);
            EXPECT_EQ(zm::toHexString(zm::colorWithHexInt(value)), expected);
        }
    }
}

// A blue of 256 carries into the green byte, since 256 is 0x100, which gives "#000100".
TEST(UIColorExtensionsTest, AlphaIsIgnoredAndOddComponentsDoNotOverflow) {
    EXPECT_EQ(zm::toHexString(zm::colorWithHexInt(0x336699).colorWithAlphaComponent(0.5)), "#336699");
    // Components are neither checked nor clamped on the way in.
    EXPECT_EQ(zm::toHexString(zm::colorWithRed(0, 0, 256)), "#000100");
    // Converting NaN or 1e300 straight to an integer is undefined in C++. No particular text is
    // expected here.
    EXPECT_NO_FATAL_FAILURE(zm::toHexString(UIColor{1e300, -1e300, 0.0 / 0.0, 1}));
}

}  // namespace
