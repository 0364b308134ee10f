/*
 * Checks the blur helpers by painting small pictures in code, passing them to HUDImageEffects and
 * reading single pixels back from the result. applyBlurWithCrop cuts out a part and returns it at
 * a quarter of the requested size, blurred, saturated and tinted as asked; applyBlurStyle keeps
 * the size and takes its settings from a preset. Sizes are compared in points and, through the
 * scale of 2, in pixels. Refused input comes back as a null image, so results are asserted before
 * their pixels are read.
 */
#include "ui/common/UIImage+HUDImageEffects.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/PaintedImage.h"

using platform::CGPixel;
using platform::UIColor;
using platform::UIImage;

namespace kestrin::test {
namespace {

class HUDImageEffectsTest : public UIKitTestCase {};

TEST_F(HUDImageEffectsTest, BoxSizeIsOddAndGrowsWithTheRadius) {
    struct Case {
        double radius;
        uint32_t box;
    };
    // An odd box has a centre pixel, so averaging over it does not shift the picture to one side.
    // The radii include ones where twice the radius is even and the box still has to be odd: 20
    // gives 39, not 40.
    for (const Case& c : {Case{8, 15}, Case{20, 39}, Case{1, 3}, Case{40, 75}}) {
        EXPECT_EQ(HUDImageEffects::boxSizeForRadius(c.radius), c.box) << "radius " << c.radius;
    }
}

// Left half red, right half blue, 200 x 120 pixels.
std::shared_ptr<UIImage> halves() {
    return paintedImage(200, 120, [](size_t x, size_t) {
        return x < 100 ? CGPixel{255, 0, 0, 255} : CGPixel{0, 0, 255, 255};
    });
}

TEST_F(HUDImageEffectsTest, CropReducesToAQuarterAtTheScreenScale) {
    // The right half, reduced from 100 x 120 to 25 x 30 points, drawn at scale 2.
    auto blurred = HUDImageEffects::applyBlurWithCrop(halves(), {{100, 0}, {100, 120}}, {100, 120}, 8,
                                                      std::nullopt, 1.8, nullptr);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->size().width, 25);
    EXPECT_EQ(blurred->size().height, 30);
    EXPECT_EQ(blurred->scale(), 2);
    const auto pixels = blurred->cgImage();
    ASSERT_EQ(pixels->width(), 50u);
    // The centre of the 50 x 60 pixel result. Blue here shows that the crop took the right half;
    // red would mean that the crop's origin was ignored.
    const CGPixel centre = pixels->pixelAt(25, 30);
    EXPECT_GT(centre.blue, 200);
    EXPECT_LT(centre.red, 30);
}

TEST_F(HUDImageEffectsTest, NoBlurAndNoSaturationGiveTheReducedPictureUnderTheTint) {
    auto result = HUDImageEffects::applyBlurWithCrop(halves(), {{0, 0}, {200, 120}}, {200, 120}, 0,
                                                     UIColor(0, 1, 0, 0.5), 1.0, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size().width, 50);
    EXPECT_EQ(result->size().height, 30);
    // Red under half green on the left; the sharp edge stays (no blur).
    const auto pixels = result->cgImage();
    const double scale = result->scale();
    // Sample points are given in points and multiplied by the result's own scale. Points 5 and 45
    // of 50 lie far from the colour edge at 25, so reduction cannot mix the halves there.
    const CGPixel left = pixels->pixelAt(size_t(5 * scale), size_t(15 * scale));
    const CGPixel right = pixels->pixelAt(size_t(45 * scale), size_t(15 * scale));
    // Half of 255 is 127.5, hence 128 with a little room for rounding.
    EXPECT_NEAR(left.red, 128, 3);
    EXPECT_NEAR(left.green, 128, 3);
    EXPECT_EQ(left.blue, 0);
    EXPECT_EQ(right.red, 0);
    EXPECT_NEAR(right.blue, 128, 3);
}

TEST_F(HUDImageEffectsTest, RefusesPicturesItCannotBlur) {
    // A PNG cut after its header: a size, and no pixels behind it.
    auto png = *platform::UIImagePNGRepresentation(halves());
    // The signature and header chunk of a PNG take 33 bytes, so 40 keep the declared size readable
    // while the picture data is lost.
    png.resize(40);
    auto empty = UIImage::imageWithData(png);
    ASSERT_TRUE(empty);
    ASSERT_FALSE(empty->cgImage());
    auto tiny = paintedImage(1, 1, [](size_t, size_t) { return CGPixel{1, 2, 3, 255}; }, 2);  // half a point
    struct Case {
        const char* what;
        std::shared_ptr<UIImage> image;
        platform::CGRect crop;
        platform::CGSize resize;
        std::shared_ptr<UIImage> mask;
    };
    // Each row spoils one argument and leaves the others usable, so a refusal can be traced to it.
    // In the last row a quarter of 3 is 0.75, less than one point.
    const Case cases[] = {
        {"no pixels", empty, {{0, 0}, {10, 10}}, {10, 10}, nullptr},
        {"under one point", tiny, {{0, 0}, {1, 1}}, {8, 8}, nullptr},
        {"mask without pixels", halves(), {{0, 0}, {100, 100}}, {100, 100}, empty},
        {"crop outside", halves(), {{500, 500}, {10, 10}}, {100, 100}, nullptr},
        {"reduced to nothing", halves(), {{0, 0}, {100, 100}}, {3, 100}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(HUDImageEffects::applyBlurWithCrop(c.image, c.crop, c.resize, 8, std::nullopt, 1.8, c.mask))
            << c.what;
    }
}

TEST_F(HUDImageEffectsTest, StylePresetKeepsSizeAndDarkensWithTheDarkStyle) {
    auto white = paintedImage(40, 60, [](size_t, size_t) { return CGPixel{255, 255, 255, 255}; }, 2);
    auto dark = HUDImageEffects::applyBlurStyle(white, HUDImageEffects::BlurStyle::Dark);
    auto light = HUDImageEffects::applyBlurStyle(white, HUDImageEffects::BlurStyle::Light);
    ASSERT_TRUE(dark);
    ASSERT_TRUE(light);
    EXPECT_EQ(dark->size().width, 20);
    EXPECT_EQ(dark->scale(), 2);
    // Black at alpha 0.3 over white; white at alpha 0.5 over white.
    EXPECT_NEAR(dark->cgImage()->pixelAt(20, 30).red, 178, 3);
    EXPECT_EQ(light->cgImage()->pixelAt(20, 30).red, 255);
    EXPECT_FALSE(HUDImageEffects::applyBlurStyle(nullptr, HUDImageEffects::BlurStyle::Dark));
}

}  // namespace
}  // namespace kestrin::test
