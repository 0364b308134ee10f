/*
 * Checks scaling and cropping of images to a given size, including pictures stored turned. Source
 * pictures are painted as four coloured bands, so a sampled pixel tells which part of the original
 * survived. Cropping and the slow fit take the size in points and fill it at the screen scale of
 * 2, whereas fitting and forcing take the same numbers as pixels. Results come out upright, and
 * impossible requests give a null image.
 */
#include "media/UIImage+ZVProportionalFill.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/PaintedImage.h"

namespace {

using media::test::kBlack;
using media::test::kBlue;
using media::test::kClear;
using media::test::kGreen;
using media::test::kRed;
using platform::CGPixel;
using platform::CGSize;
using platform::UIImage;
using platform::UIImageOrientation;

// Four bands of equal size along the longer side: red, green, blue, black.
std::shared_ptr<UIImage> bands(size_t width, size_t height, UIImageOrientation orientation = UIImageOrientation::Up) {
    // Static, so the lambda can use it without capturing it.
    static const CGPixel colours[] = {kRed, kGreen, kBlue, kBlack};
    auto paint = [&](size_t x, size_t y) {
        // Multiplying first matters, as x / width alone is 0 in integers. At width 400, x = 99
        // gives 0, x = 100 gives 1 and x = 399 gives 3. A square picture gets its bands from left
        // to right.
        CGPixel pixel = colours[width >= height ? x * 4 / width : y * 4 / height];
        pixel.alpha = 255;
        return pixel;
    };
    return kestrin::test::paintedImage(width, height, paint, 1, orientation);
}

CGPixel fillPixelAt(const std::shared_ptr<UIImage>& image, size_t x, size_t y) { return image->cgImage()->pixelAt(x, y); }

class UIImageZVProportionalFillTest : public media::test::MediaTestCase {};

TEST_F(UIImageZVProportionalFillTest, CropsKeepThePartTheMethodNames) {
    struct Case {
        std::string name;
        size_t width, height;
        int method;
        CGPixel first, second;  // the two bands the square shows (left/right or top/bottom)
    };
    // The target is 200x200 pixels and the shorter side is already 200, so nothing is resized and
    // half of the longer side is cut away. Of 400 columns, the middle crop keeps 100 to 299
    // (green, blue), the start 0 to 199 and the end 200 to 399. A method number that is not
    // recognised behaves like the start crop.
    const std::vector<Case> cases = {
        {"crop keeps the middle", 400, 200, ZVProportionalFill::Crop, kGreen, kBlue},
        {"crop start keeps the left", 400, 200, ZVProportionalFill::CropStart, kRed, kGreen},
        {"crop end keeps the right", 400, 200, ZVProportionalFill::CropEnd, kBlue, kBlack},
        {"crop end of a tall picture keeps the bottom", 200, 400, ZVProportionalFill::CropEnd, kBlue, kBlack},
        {"crop start of a tall picture keeps the top", 200, 400, ZVProportionalFill::CropStart, kRed, kGreen},
        {"another method keeps the top-left corner", 400, 200, 9, kRed, kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto square = ZVProportionalFill::imageToFitSize(bands(c.width, c.height), {100, 100}, c.method);
        ASSERT_TRUE(square);
        EXPECT_EQ(square->size(), (CGSize{100, 100}));
        EXPECT_EQ(square->scale(), 2);
        // Samples lie 50 pixels into each visible band, along x for wide pictures and along y for
        // tall ones, away from the band edges.
        const bool wide = c.width >= c.height;
        EXPECT_EQ(fillPixelAt(square, wide ? 50 : 100, wide ? 100 : 50), c.first);
        EXPECT_EQ(fillPixelAt(square, wide ? 150 : 100, wide ? 100 : 150), c.second);
    }
    // Green at this spot singles out the middle crop: the start crop would show red here and the
    // end crop blue.
    EXPECT_EQ(ZVProportionalFill::imageCroppedToFitSize(bands(400, 200), {100, 100})->cgImage()->pixelAt(50, 100),
              kGreen);
}

TEST_F(UIImageZVProportionalFillTest, ScaleAndForceAreTheCommonScalings) {
    // Fit: one factor, 0.25 of the pixels, read at the screen scale.
    auto fitted = ZVProportionalFill::imageToFitSize(bands(400, 200), {100, 100}, ZVProportionalFill::Scale);
    ASSERT_TRUE(fitted);
    // The factors are 100 / 400 = 0.25 and 100 / 200 = 0.5; the smaller one wins and gives 100x50
    // pixels. Read at scale 2 that is 50x25 points, half of what the same size means to a crop.
    EXPECT_EQ(fitted->cgImage()->width(), 100u);
    EXPECT_EQ(fitted->cgImage()->height(), 50u);
    EXPECT_EQ(fitted->scale(), 2);
    EXPECT_EQ(ZVProportionalFill::imageScaledToFitSize(bands(400, 200), {100, 100})->cgImage()->width(), 100u);
    // Force: exactly the size in the picture's pixels.
    auto forced = ZVProportionalFill::imageToFitSize(bands(400, 200), {100, 100}, ZVProportionalFill::Force);
    ASSERT_TRUE(forced);
    // The sides are scaled separately, by 0.25 and 0.5, so the proportions are lost.
    EXPECT_EQ(forced->cgImage()->width(), 100u);
    EXPECT_EQ(forced->cgImage()->height(), 100u);
    // A turned picture comes out upright with its sides swapped.
    auto turned = ZVProportionalFill::scaleToSize(bands(400, 200, UIImageOrientation::Right), {100, 200});
    ASSERT_TRUE(turned);
    // Stored as 400x200 and shown as 200x400, the picture fits 100x200 with a factor of 0.5 on
    // both sides. The turn is now in the pixels, so the orientation must be Up or it would be
    // applied twice.
    EXPECT_EQ(turned->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(turned->cgImage()->width(), 100u);
    EXPECT_EQ(turned->cgImage()->height(), 200u);
}

TEST_F(UIImageZVProportionalFillTest, TurnedPicturesAreMeasuredAsShown) {
    auto square = ZVProportionalFill::imageToFitSize(bands(400, 200, UIImageOrientation::Right), {100, 100}, 0);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), (CGSize{100, 100}));
    EXPECT_EQ(square->imageOrientation(), UIImageOrientation::Up);
}

TEST_F(UIImageZVProportionalFillTest, SlowFitLeavesTransparentMargins) {
    auto fitted = ZVProportionalFill::imageToFitSizeSlow(bands(400, 200), {100, 100});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->size(), (CGSize{100, 100}));
    // In 200x200 pixels the picture covers 200x100, rows 50 to 149. Row 10 is therefore margin,
    // while column 10 of row 100 falls in the red band, which is 50 pixels wide.
    EXPECT_EQ(fillPixelAt(fitted, 100, 10), kClear);
    EXPECT_EQ(fillPixelAt(fitted, 10, 100), kRed);
    EXPECT_FALSE(ZVProportionalFill::imageToFitSizeSlow(bands(4, 2), {0, 10}));
}

TEST_F(UIImageZVProportionalFillTest, BadRequestsGiveNothing) {
    EXPECT_FALSE(ZVProportionalFill::imageToFitSize(nullptr, {100, 100}, 0));
    EXPECT_FALSE(ZVProportionalFill::imageToFitSize(bands(4, 2), {0, 100}, 0));
    // 1e9 * 1e9 is 1e18 points, far more than a bitmap can hold, so the size has to be refused
    // before memory is requested.
    EXPECT_FALSE(ZVProportionalFill::imageToFitSize(bands(4, 2), {1e9, 1e9}, 0));
    EXPECT_FALSE(ZVProportionalFill::scaleToSize(nullptr, {10, 10}));
    EXPECT_FALSE(ZVProportionalFill::scaleToForceSize(bands(4, 2), {-1, 10}));
}

TEST_F(UIImageZVProportionalFillTest, NamesOrientations) {
    EXPECT_EQ(ZVProportionalFill::debugOrientationOfImage(bands(4, 2)), "UIImageOrientationUp");
    EXPECT_EQ(ZVProportionalFill::debugOrientationOfImage(bands(4, 2, UIImageOrientation::LeftMirrored)),
              "UIImageOrientationLeftMirrored");
    // A null image is accepted and gives a fixed text.
    EXPECT_EQ(ZVProportionalFill::debugOrientationOfImage(nullptr), "No INFO");
}

}  // namespace
