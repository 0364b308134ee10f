/*
 * Checks the helpers that resize, crop, round, straighten and tint pictures, mostly by comparing
 * chosen pixels of the result with values worked out from a painted source. photo() encodes
 * position as colour, so a pixel tells which part of the source it came from. storedSideways()
 * marks the sides of a stored bitmap, so a wrong turn or flip shows. expectSamePixels() compares
 * two bitmaps for the orientation tests, with uprightCGImage() as the reference. Input that a
 * helper refuses gives a null image, which is why results are asserted before use.
 */
#include "media/UIImage+Resize.h"

#include <gtest/gtest.h>

#include "media/UIImage+Alpha.h"
#include "media/UIImage+RoundedCorner.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAGradientLayer.h"
#include "platform/uikit/UIImageView.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/PaintedImage.h"
#include "ui/common/CAGradientLayer+Utils.h"
#include "ui/common/UIImage+ViewCapture.h"
#include "ui/common/UIImage+scale.h"
#include "ui/common/UIImageView+Colors.h"

using platform::CGInterpolationQuality;
using platform::CGPixel;
using platform::UIImage;
using platform::UIImageOrientation;

namespace kestrin::test {
namespace {

class ImageHelpersTest : public UIKitTestCase {};

// A 640 x 480 photo: red grows with x, green with y, opaque.
std::shared_ptr<UIImage> photo() {
    return paintedImage(640, 480, [](size_t x, size_t y) {
        // Multiplying before dividing keeps the ramp in whole numbers: column 639 gives exactly
        // 255 and column 0 gives 0. Dividing first would leave 0 for nearly the whole width.
        return CGPixel{uint8_t(x * 255 / 639), uint8_t(y * 255 / 479), 90, 255};
    });
}

TEST_F(ImageHelpersTest, PhotoBecomesARoundedThumbnailInsideATransparentBorder) {
    auto thumbnail = Resize::thumbnailImage(photo(), 60, 1, 6, CGInterpolationQuality::High);
    ASSERT_TRUE(thumbnail);
    const auto pixels = thumbnail->cgImage();
    // 60 pixels of picture plus a border of 1 on both sides.
    ASSERT_EQ(pixels->width(), 62u);
    ASSERT_EQ(pixels->height(), 62u);
    // The one-pixel border is transparent all round.
    for (size_t i = 0; i < 62; ++i) {
        EXPECT_EQ(pixels->pixelAt(i, 0).alpha, 0) << i;
        EXPECT_EQ(pixels->pixelAt(i, 61).alpha, 0) << i;
        EXPECT_EQ(pixels->pixelAt(0, i).alpha, 0) << i;
        EXPECT_EQ(pixels->pixelAt(61, i).alpha, 0) << i;
    }
    // Rounded corners inside the border: cut at the corner, solid along the edges.
    EXPECT_EQ(pixels->pixelAt(1, 1).alpha, 0);
    EXPECT_LT(pixels->pixelAt(2, 2).alpha, 64);  // the curve's edge, smoothed
    EXPECT_EQ(pixels->pixelAt(60, 60).alpha, 0);
    EXPECT_EQ(pixels->pixelAt(1, 31).alpha, 255);
    EXPECT_EQ(pixels->pixelAt(31, 1).alpha, 255);
    EXPECT_EQ(pixels->pixelAt(31, 31).alpha, 255);
    // The centred square of the 80 x 60 reduction: x 10 to 70 of 80 (photo
    // x 80 to 560), the whole height.
    EXPECT_NEAR(pixels->pixelAt(1, 31).red, 80 * 255 / 639, 8);
    // Column 60 is the last inside the border, number 59 of the picture. Its middle is at 10 +
    // 59.5 = 69.5 of the reduction, which is 556 in the photo at 8 photo pixels to one.
    EXPECT_NEAR(pixels->pixelAt(60, 31).red, 556 * 255 / 639, 8);
    EXPECT_NEAR(pixels->pixelAt(31, 1).green, 0, 8);
    EXPECT_NEAR(pixels->pixelAt(31, 60).green, 255, 8);
}

// Stored 40 x 20: a red left half and a blue right half, with a green top row.
std::shared_ptr<UIImage> storedSideways(UIImageOrientation orientation) {
    return paintedImage(
        40, 20,
        [](size_t x, size_t y) {
            // The green row is tested first, so it runs over both halves. The red and blue halves
            // tell left from right, and the green row tells top from bottom.
            if (y == 0) return CGPixel{0, 255, 0, 255};
            return x < 20 ? CGPixel{255, 0, 0, 255} : CGPixel{0, 0, 255, 255};
        },
        1, orientation);
}

// Sizes are compared first, so that the loops stay inside both bitmaps. A failed ASSERT leaves
// only this helper, which must return void for it, and stops at the first differing pixel instead
// of reporting hundreds.
void expectSamePixels(const platform::CGImage& actual, const platform::CGImage& expected, const char* what) {
    ASSERT_EQ(actual.width(), expected.width()) << what;
    ASSERT_EQ(actual.height(), expected.height()) << what;
    // Every third row and column is enough to notice a turned picture and keeps the loop short.
    for (size_t y = 0; y < expected.height(); y += 3)
        for (size_t x = 0; x < expected.width(); x += 3)
            ASSERT_EQ(actual.pixelAt(x, y), expected.pixelAt(x, y)) << what << " at " << x << "," << y;
}

TEST_F(ImageHelpersTest, SidewaysPicturesComeOutUpright) {
    for (auto orientation : {UIImageOrientation::Right, UIImageOrientation::Left, UIImageOrientation::Down,
                             UIImageOrientation::UpMirrored, UIImageOrientation::RightMirrored}) {
        auto image = storedSideways(orientation);
        const auto upright = image->uprightCGImage();
        // Drawing at the picture's own size without interpolation leaves nothing to blend, so the
        // pixels can be compared for equality.
        auto resized = Resize::resizedImage(image, image->size(), CGInterpolationQuality::None);
        ASSERT_TRUE(resized);
        EXPECT_EQ(resized->imageOrientation(), UIImageOrientation::Up);
        expectSamePixels(*resized->cgImage(), *upright, "resizedImage");
        auto scaled = scale::scaleToSize(image, image->size());
        ASSERT_TRUE(scaled);
        expectSamePixels(*scaled->cgImage(), *upright, "scaleToSize");
    }
    // Right: stored 40 x 20 turned a quarter clockwise, 20 wide and 40 high;
    // the stored top row (green) becomes the right column.
    auto right = scale::scaleToSize(storedSideways(UIImageOrientation::Right), {10, 20});
    ASSERT_TRUE(right);
    const auto pixels = right->cgImage();
    EXPECT_EQ(pixels->width(), 10u);
    EXPECT_EQ(pixels->height(), 20u);
    // The size given to scaleToSize counts pixels: {10, 20} gave a 10 x 20 bitmap, and the scale
    // of 2 makes it 5 x 10 points.
    EXPECT_EQ(right->scale(), 2);
    // The green column is one pixel wide in 20. At half size it shares column 9 with its neighbour
    // and keeps about half its strength, 127, so the limit is 100 and not 200.
    EXPECT_GT(pixels->pixelAt(9, 5).green, 100);
    // The clockwise turn brings the stored left half to the top and the right half to the bottom:
    // red above row 10, blue below.
    EXPECT_GT(pixels->pixelAt(4, 3).red, 200);
    EXPECT_GT(pixels->pixelAt(4, 17).blue, 200);
}

TEST_F(ImageHelpersTest, ForcedScaleStretchesToTheSize) {
    auto stretched = scale::scaleToSizeWithForceOption(photo(), {100, 30}, true);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->cgImage()->width(), 100u);
    EXPECT_EQ(stretched->cgImage()->height(), 30u);
    auto fitted = scale::scaleToSizeWithForceOption(photo(), {100, 30}, false);
    ASSERT_TRUE(fitted);
    // Without force the smaller ratio decides: 100 / 640 is 0.156 and 30 / 480 is 0.0625, so the
    // photo becomes 40 x 30.
    EXPECT_EQ(fitted->cgImage()->width(), 40u);
    EXPECT_EQ(fitted->cgImage()->height(), 30u);
    EXPECT_FALSE(scale::scaleToSize(photo(), {0, 30}));
    EXPECT_FALSE(scale::scaleToSize(nullptr, {10, 30}));
}

TEST_F(ImageHelpersTest, ProportionalFactor) {
    struct Case {
        platform::CGSize size, target;
        bool onlyDown, maximize;
        float factor;
    };
    // For 200 x 100 into 100 x 100 the side ratios are 0.5 and 1: the smaller fits the whole
    // picture in, and maximize takes the larger, which covers the target. onlyDown holds the 2.0
    // of a small picture at 1. A zero side gives 0 instead of a division by zero.
    const Case cases[] = {
        {{200, 100}, {100, 100}, false, false, 0.5f}, {{200, 100}, {100, 100}, false, true, 1.0f},
        {{50, 50}, {100, 100}, false, false, 2.0f},   {{50, 50}, {100, 100}, true, false, 1.0f},
        {{0, 50}, {100, 100}, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GetScaleForProportionalResize(c.size, c.target, c.onlyDown, c.maximize), c.factor)
            << c.size.width << "x" << c.size.height;
    }
}

TEST_F(ImageHelpersTest, ContentModesAndCrops) {
    auto fit = Resize::resizedImageWithContentMode(photo(), platform::UIViewContentMode::ScaleAspectFit, {100, 100},
                                                   CGInterpolationQuality::Default);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->size().width, 100);
    // The width is the tighter side: 100 / 640 x 480 = 75.
    EXPECT_EQ(fit->size().height, 75);
    // Center is not a scaling mode this helper accepts, so it gives no image.
    EXPECT_FALSE(Resize::resizedImageWithContentMode(photo(), platform::UIViewContentMode::Center, {100, 100},
                                                     CGInterpolationQuality::Default));
    auto cut = Resize::croppedImage(photo(), {{100, 50}, {20, 10}}, 2);
    ASSERT_TRUE(cut);
    // The crop rectangle is in points: 20 wide at scale 2 makes 40 pixels.
    EXPECT_EQ(cut->cgImage()->width(), 40u);
    EXPECT_EQ(cut->scale(), 2);
    auto captured = ViewCapture::resizedImageWithNoInterpolationToSize(photo(), {64, 48});
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->size().width, 64);
    auto upright = ViewCapture::makeImageCompliantAPI(storedSideways(UIImageOrientation::Right));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size().width, 20);
    EXPECT_EQ(upright->imageOrientation(), UIImageOrientation::Up);
}

TEST_F(ImageHelpersTest, AlphaHelpers) {
    auto withAlpha = paintedImage(4, 4, [](size_t, size_t) { return CGPixel{10, 20, 30, 128}; });
    EXPECT_TRUE(Alpha::hasAlpha(withAlpha));
    // A picture that already has alpha comes back as the same object, not a copy; the comparison
    // is between pointers.
    EXPECT_EQ(Alpha::imageWithAlpha(withAlpha), withAlpha);
    // JPEG has no alpha channel, so the round trip yields a bitmap that is opaque by format and
    // not just by its pixel values.
    auto opaque = UIImage::imageWithData(*platform::UIImageJPEGRepresentation(photo(), 0.8));
    EXPECT_FALSE(Alpha::hasAlpha(opaque));
    auto converted = Alpha::imageWithAlpha(opaque);
    ASSERT_TRUE(converted);
    EXPECT_NE(converted, opaque);
    EXPECT_TRUE(Alpha::hasAlpha(converted));
    const auto mask = Alpha::newBorderMask(2, {10, 8});
    ASSERT_TRUE(mask);
    // The border of 2 covers columns 0 and 1, so column 1 is black, which hides, and column 5 is
    // inside and white.
    EXPECT_EQ(mask->pixelAt(1, 4).red, 0);
    EXPECT_EQ(mask->pixelAt(5, 4).red, 255);
    auto faded = Alpha::imageByApplyingAlpha(paintedImage(4, 4, [](size_t, size_t) { return CGPixel{0, 0, 0, 255}; }),
                                             0.5);
    ASSERT_TRUE(faded);
    EXPECT_NEAR(faded->cgImage()->pixelAt(2, 2).alpha, 128, 2);
}

TEST_F(ImageHelpersTest, RoundedRectPathWithAZeroOvalIsAPlainRectangle) {
    for (double oval : {0.0, 4.0}) {
        auto context = platform::CGContext::createBitmap(20, 20);
        context->beginPath();
        RoundedCorner::addRoundedRectToPath({{0, 0}, {20, 20}}, *context, oval, oval);
        context->setFillColor(platform::UIColor::blackColor());
        context->fillPath();
        const auto pixels = context->makeImage();
        // The corner pixel separates the two shapes: filled with a zero oval, cut with an oval of
        // 4. The middle of the top edge is filled in both.
        EXPECT_EQ(pixels->pixelAt(0, 0).alpha, oval == 0 ? 255 : 0) << oval;
        EXPECT_EQ(pixels->pixelAt(10, 0).alpha, 255) << oval;
        // The graphics state is as before: the transform untouched.
        EXPECT_EQ(context->getCTM().a, 1) << oval;
    }
}

TEST_F(ImageHelpersTest, GradientsAndTemplateTint) {
    auto black = Utils::gradientFromColorToBlack(platform::UIColor::redColor());
    // The count is asserted first because the next check indexes the second colour.
    ASSERT_EQ(black->colors.size(), 2u);
    EXPECT_EQ(black->colors[1], platform::UIColor::colorWithWhite(0, 0.3));
    EXPECT_EQ(black->locations, (std::vector<double>{0, 1}));
    auto white = Utils::gradientFromColorToWhite(platform::UIColor::redColor());
    EXPECT_EQ(white->colors[0], platform::UIColor::redColor());
    EXPECT_EQ(white->colors[1], platform::UIColor::colorWithWhite(1, 0.7));

    auto view = std::make_shared<platform::UIImageView>(photo());
    Colors::colorWith(view, platform::UIColor::redColor());
    // A template image is drawn from its alpha alone in the view's tint colour, so the tint has an
    // effect only when both properties are set.
    EXPECT_EQ(view->image()->renderingMode(), platform::UIImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(view->tintColor(), platform::UIColor::redColor());
}

}  // namespace
}  // namespace kestrin::test
