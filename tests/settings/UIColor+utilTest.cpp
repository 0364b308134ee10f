/*
 * Checks theme colours and names, the ranges of random colours, and colours derived from others.
 * The random source is shared by the process, so a test may replace it and TearDown puts the
 * default one back.
 */
#include "settings/UIColor+util.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "tests/support/PaintedImage.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin {
namespace {

class UIColorUtilTest : public test::UIKitTestCase {
protected:
    void TearDown() override {
        util::setRandomSource(nullptr);
        UIKitTestCase::TearDown();
    }
};

platform::UIColor rgb(int r, int g, int b) { return util::colorWithIntegerRed(r, g, b, 1); }

TEST_F(UIColorUtilTest, ThemeColoursAndNames) {
    // Themes outside the named ones give the blue of theme 3 with an error name, and 13 has that
    // blue too, so the colour alone does not tell a valid theme.
    const struct {
        int theme;
        platform::UIColor color;
        const char* name;
    } cases[] = {
        {0, rgb(27, 173, 248), "Error !!!"},  {3, rgb(27, 173, 248), "Blue"},  {6, rgb(255, 59, 48), "Red"},
        {11, rgb(218, 218, 218), "Light gray"}, {13, rgb(27, 173, 248), "Colorful"},
        {14, rgb(27, 173, 248), "Error !!!"}, {99, rgb(27, 173, 248), "Error !!!"},
        {-1, rgb(27, 173, 248), "Error !!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        EXPECT_EQ(util::colorForColorTheme(c.theme), c.color);
        EXPECT_EQ(util::colorNameForColorTheme(c.theme), c.name);
    }
    EXPECT_EQ(util::integerForColor(300), 256);
    EXPECT_EQ(util::integerForColor(-4), 0);
}

TEST_F(UIColorUtilTest, RandomColoursStayInTheirRanges) {
    // The extremes of the random source, then the default source many times.
    for (uint32_t pick : {0u, 1000u}) {
        // The source may return its bound itself: 0 picks the low end of each range, and 1000, cut
        // to the bound, the high end, so the hue runs from 70 to 254 of 255.
        util::setRandomSource([pick](uint32_t bound) { return std::min(pick, bound); });
        double hue = 0, saturation = 0, brightness = 0, alpha = 0;
        ASSERT_TRUE(util::getHue(util::randomColor(), &hue, &saturation, &brightness, &alpha));
        EXPECT_NEAR(hue, pick ? 254.0 / 255 : 70.0 / 255, 1e-9);
        EXPECT_NEAR(saturation, pick ? 254.0 / 255 : 240.0 / 255, 1e-9);
        EXPECT_NEAR(brightness, pick ? 219.0 / 255 : 210.0 / 255, 1e-9);
        EXPECT_EQ(alpha, 1);
    }
    util::setRandomSource(nullptr);
    for (int i = 0; i < 200; ++i) {
        double hue = 0, saturation = 0, brightness = 0;
        // The alpha is not wanted here; getHue accepts a null pointer for it.
        ASSERT_TRUE(util::getHue(util::randomColor(), &hue, &saturation, &brightness, nullptr));
        // The small margin allows for rounding when a colour is turned back into hue, saturation
        // and brightness.
        EXPECT_GE(hue, 70.0 / 255 - 1e-9);
        EXPECT_LE(hue, 254.0 / 255 + 1e-9);
        EXPECT_GE(saturation, 240.0 / 255 - 1e-9);
        EXPECT_LE(saturation, 254.0 / 255 + 1e-9);
        EXPECT_GE(brightness, 210.0 / 255 - 1e-9);
        EXPECT_LE(brightness, 219.0 / 255 + 1e-9);
    }
}

TEST_F(UIColorUtilTest, ColoursWithoutComponentsGiveNone) {
    // A pattern colour draws an image and has no red, green and blue of its own, so both helpers
    // return an empty result.
    const auto tile = test::paintedImage(2, 2, [](size_t, size_t) { return platform::CGPixel{255, 0, 0, 255}; });
    const auto pattern = platform::UIColor::colorWithPatternImage(tile);
    EXPECT_FALSE(util::colorWithColorAndAlpha(pattern, 0.5));
    EXPECT_FALSE(util::lightColorWithColor(pattern));
    const auto half = util::colorWithColorAndAlpha(rgb(255, 59, 48), 0.5);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->red, 1, 1e-9);
    EXPECT_NEAR(half->green, 59.0 / 255, 1e-9);
    EXPECT_EQ(half->alpha, 0.5);
    // Saturation / 100 and brightness x 100 (capped): nearly white.
    const auto light = util::lightColorWithColor(rgb(255, 59, 48));
    // Saturation (255 - 48) / 255 = 0.812 becomes 0.008 and brightness 1 x 100 is capped at 1, so
    // the lowest component is about 0.992.
    ASSERT_TRUE(light);
    EXPECT_NEAR(light->red, 1, 1e-9);
    EXPECT_GT(light->green, 0.99);
}

}  // namespace
}  // namespace kestrin
