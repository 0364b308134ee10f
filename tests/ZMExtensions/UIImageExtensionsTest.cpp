/*
 * Checks the image helpers by painting small bitmaps with known colour regions, running one helper
 * and sampling pixels of the result. Sizes are compared twice, in points through size() and in
 * pixels through the bitmap, because some helpers draw at the main screen's scale of 2 and others
 * at scale 1. Sample points lie well inside a region, so smoothing at the borders cannot change
 * the outcome. Input that cannot give a picture, such as a null image or an empty size, is
 * expected to answer null.
 */
#include "ZMExtensions/UIImage+Extensions.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/UIColor+Extensions.h"
#include "ZMUITestCase.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"
#include "tests/support/PaintedImage.h"

namespace {

using platform::CGPixel;
using platform::CGSize;
using platform::UIColor;
using platform::UIImage;

constexpr CGPixel kExtRed{255, 0, 0, 255};
constexpr CGPixel kExtGreen{0, 255, 0, 255};
constexpr CGPixel kExtBlue{0, 0, 255, 255};
constexpr CGPixel kClear{0, 0, 0, 0};

using kestrin::test::paintedImage;

std::shared_ptr<UIImage> solid(size_t width, size_t height, CGPixel pixel) {
    return paintedImage(width, height, [pixel](size_t, size_t) { return pixel; });
}

// A missing image or bitmap gives a fixed pixel instead of a null dereference. Its alpha of 4 is
// neither the 0 nor the 255 expected in the tests below.
CGPixel pixelAt(const std::shared_ptr<UIImage>& image, size_t x, size_t y) {
    auto bitmap = image ? image->cgImage() : nullptr;
    return bitmap ? bitmap->pixelAt(x, y) : CGPixel{1, 2, 3, 4};
}

// A missing bitmap counts as 0 x 0, which no test expects, so the size comparison reports it.
std::pair<size_t, size_t> pixelSize(const std::shared_ptr<UIImage>& image) {
    auto bitmap = image ? image->cgImage() : nullptr;
    return bitmap ? std::make_pair(bitmap->width(), bitmap->height()) : std::make_pair(size_t(0), size_t(0));
}

class UIImageExtensionsTest : public zm::test::ZMUITestCase {};

TEST_F(UIImageExtensionsTest, ColourImagesRoundTripThroughPixels) {
    // The default 1 x 1 on a screen of scale 2: 2 x 2 pixels at scale 1.
    auto one = zm::imageWithColor(zm::colorWithHexString("#336699"));
    // The assertion ends the test here on a null result, before the lines below dereference it.
    ASSERT_TRUE(one);
    EXPECT_EQ(one->scale(), 1.0);
    EXPECT_EQ(one->size(), (CGSize{2, 2}));
    EXPECT_EQ(pixelAt(one, 1, 1), (CGPixel{0x33, 0x66, 0x99, 255}));
    for (const char* hex : {"#000000", "#ffffff", "#1a2b3c", "#ff8000", "#010203"}) {
        SCOPED_TRACE(hex);
        const auto p = pixelAt(zm::imageWithColor(zm::colorWithHexString(hex), {3, 2}), 0, 0);
        EXPECT_EQ(zm::toHexString(zm::colorWithRed(p.red, p.green, p.blue)), hex);
    }
    // Sizes are given in points: 3 x 2 points at the screen's scale of 2 make 6 x 4 pixels. A size
    // with a zero side gives no image.
    EXPECT_EQ(pixelSize(zm::imageWithColor(UIColor::redColor(), {3, 2})), std::make_pair(size_t(6), size_t(4)));
    EXPECT_FALSE(zm::imageWithColor(UIColor::redColor(), {0, 5}));
}

TEST_F(UIImageExtensionsTest, SquareImageCutsTheCentredSquare) {
    // 300 x 200: 50 red columns, 200 green, 50 blue.
    auto image = paintedImage(300, 200, [](size_t x, size_t) { return x < 50 ? kExtRed : x < 250 ? kExtGreen : kExtBlue; });
    // The square takes the shorter side, 200, and starts at column (300 - 200) / 2 = 50. It thus
    // covers columns 50 to 249, exactly the green ones, and an offset wrong by one pixel would
    // show red or blue at an edge sample.
    auto square = zm::squareImage(image);
    ASSERT_TRUE(square);
    EXPECT_EQ(pixelSize(square), std::make_pair(size_t(200), size_t(200)));
    EXPECT_EQ(square->scale(), 2.0);  // the main screen's
    EXPECT_EQ(square->size(), (CGSize{100, 100}));
    EXPECT_EQ(pixelAt(square, 0, 0), kExtGreen);
    EXPECT_EQ(pixelAt(square, 199, 199), kExtGreen);

    // The same cut along the other axis: it starts at row (60 - 20) / 2 = 20 and keeps the green
    // rows 20 to 39.
    auto tall = paintedImage(20, 60, [](size_t, size_t y) { return y < 20 ? kExtRed : y < 40 ? kExtGreen : kExtBlue; });
    auto cut = zm::squareImage(tall);
    EXPECT_EQ(pixelSize(cut), std::make_pair(size_t(20), size_t(20)));
    EXPECT_EQ(pixelAt(cut, 10, 10), kExtGreen);

    auto resized = zm::squareImageTo(image, {50, 50});
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), (CGSize{50, 50}));
    EXPECT_EQ(pixelAt(resized, 25, 25), kExtGreen);
}

TEST_F(UIImageExtensionsTest, ResizingKeepsTheAspect) {
    auto wide = solid(200, 100, kExtBlue);
    // resizeImage fits the picture inside the box, so the smaller factor wins: 200 x 100 into 50 x
    // 50 uses 0.25 and gives 50 x 25. resizeImageWithMinValue brings the shorter side to the given
    // value instead, so the same picture with 50 uses 0.5 and gives 100 x 50. Both may enlarge, as
    // 30 x 30 into 90 x 60 gives 60 x 60.
    const struct {
        std::shared_ptr<UIImage> result;
        CGSize size;
    } rows[] = {
        {zm::resizeImage(wide, {50, 50}), {50, 25}},
        {zm::resizeImageWithMinValue(wide, 50), {100, 50}},
        {zm::resizeImageWithMinValue(solid(100, 200, kExtBlue), 50), {50, 100}},
        {zm::resizeImageWithMinValue(solid(10, 20, kExtBlue), 40), {40, 80}},  // enlarged too
        {zm::resizeImage(solid(30, 30, kExtBlue), {90, 60}), {60, 60}},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(row.result);
        EXPECT_EQ(row.result->size(), row.size);
        EXPECT_EQ(row.result->scale(), 1.0);
        // At scale 1 points and pixels are equal, so the expected size serves for both checks.
        EXPECT_EQ(pixelSize(row.result),
                  std::make_pair(size_t(row.size.width), size_t(row.size.height)));
        EXPECT_EQ(pixelAt(row.result, size_t(row.size.width / 2), size_t(row.size.height / 2)), kExtBlue);
    }
    EXPECT_FALSE(zm::resizeImage(wide, {0, 50}));
    EXPECT_FALSE(zm::resizeImage(nullptr, {10, 10}));
}

TEST_F(UIImageExtensionsTest, CombinePutsEachPictureInItsHalfCutAtTheEdges) {
    // The left picture is wide: its left half green, its right half red. Filling
    // a 50 x 50 square it is cut at both sides, and never spills into the right half.
    auto left = paintedImage(40, 20, [](size_t x, size_t) { return x < 20 ? kExtGreen : kExtRed; });
    auto right = solid(10, 10, kExtBlue);
    // Each half is 50 x 50 points. The left picture needs a factor of 2.5 to fill its height,
    // becomes 100 x 50 and loses 25 points on either side, which leaves its colour border in the
    // middle of the half.
    auto combined = zm::combinePicture(left, right, {100, 50});
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->size(), (CGSize{100, 50}));
    EXPECT_EQ(pixelSize(combined), std::make_pair(size_t(200), size_t(100)));  // the screen's scale
    // Samples are in pixels at scale 2: the left picture changes from green to red at x = 50, and
    // the right half begins at x = 100. Red at 80 followed by blue at 110 shows that the cut
    // holds.
    EXPECT_EQ(pixelAt(combined, 20, 50), kExtGreen);
    EXPECT_EQ(pixelAt(combined, 80, 50), kExtRed);
    EXPECT_EQ(pixelAt(combined, 110, 50), kExtBlue);
    EXPECT_EQ(pixelAt(combined, 199, 99), kExtBlue);
}

TEST_F(UIImageExtensionsTest, ColouredImageKeepsTheShape) {
    // An opaque square inside a transparent border.
    auto shape = paintedImage(20, 20, [](size_t x, size_t y) {
        return (x >= 5 && x < 15 && y >= 5 && y < 15) ? CGPixel{10, 20, 30, 255} : kClear;
    }, 2.0);
    // The painted colour 10, 20, 30 is replaced completely and just the alpha of the shape counts.
    // The 20 x 20 pixels at scale 2 are 10 x 10 points, and both size and scale must carry over.
    auto tinted = zm::coloredImage(shape, UIColor::greenColor());
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->size(), shape->size());
    EXPECT_EQ(tinted->scale(), 2.0);
    EXPECT_EQ(pixelAt(tinted, 10, 10), kExtGreen);
    EXPECT_EQ(pixelAt(tinted, 7, 12), kExtGreen);  // upright, not mirrored
    EXPECT_EQ(pixelAt(tinted, 2, 2).alpha, 0);
    EXPECT_EQ(pixelAt(tinted, 17, 10).alpha, 0);

    // A fully transparent picture still gives an image of the same size, with no tint showing in
    // it.
    auto clear = zm::coloredImage(solid(8, 6, kClear), UIColor::redColor());
    ASSERT_TRUE(clear);
    EXPECT_EQ(pixelSize(clear), std::make_pair(size_t(8), size_t(6)));
    for (size_t y = 0; y < 6; ++y)
        for (size_t x = 0; x < 8; ++x) EXPECT_EQ(pixelAt(clear, x, y).alpha, 0);
}

TEST_F(UIImageExtensionsTest, CaptureDrawsTheViewAndItsSubviews) {
    // The inner view covers the right half, from point 20 on. At scale 2 the border lies at pixel
    // 40, so the samples at 10 and 70 fall on either side of it.
    auto view = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {40, 20}});
    view->setBackgroundColor(UIColor::redColor());
    auto inner = std::make_shared<platform::UIView>(platform::CGRect{{20, 0}, {20, 20}});
    inner->setBackgroundColor(UIColor::blueColor());
    view->addSubview(inner);
    auto image = zm::captureView(view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{40, 20}));
    EXPECT_EQ(pixelSize(image), std::make_pair(size_t(80), size_t(40)));
    EXPECT_EQ(pixelAt(image, 10, 20), kExtRed);
    EXPECT_EQ(pixelAt(image, 70, 20), kExtBlue);
    // A view made without a frame has no area to draw, so there is no image.
    EXPECT_FALSE(zm::captureView(std::make_shared<platform::UIView>()));
}

TEST_F(UIImageExtensionsTest, GreyCopyHasNoAlphaAndOnePixelPerPoint) {
    // At scale 2 the 30 x 10 pixels are 15 x 5 points, and the grey copy has one pixel for each.
    // The three colour bands shrink from ten columns to five, so columns 2, 7 and 12 sample red,
    // green and clear.
    auto image = paintedImage(30, 10, [](size_t x, size_t) { return x < 10 ? kExtRed : x < 20 ? kExtGreen : kClear; }, 2.0);
    auto grey = zm::grayScaleImage(image);
    ASSERT_TRUE(grey);
    auto bitmap = grey->cgImage();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->colorSpace(), platform::CGColorSpaceModel::Gray);
    EXPECT_FALSE(bitmap->hasAlpha());
    EXPECT_EQ(grey->scale(), 1.0);
    EXPECT_EQ(pixelSize(grey), std::make_pair(size_t(15), size_t(5)));  // 15 x 5 points
    const auto red = pixelAt(grey, 2, 2);
    const auto green = pixelAt(grey, 7, 2);
    EXPECT_EQ(red.red, red.green);
    EXPECT_EQ(red.green, red.blue);
    EXPECT_GT(green.green, red.green);  // green is the brighter one in grey
    EXPECT_EQ(pixelAt(grey, 12, 2), (CGPixel{0, 0, 0, 255}));  // transparent turns black
    // Half a point of width leaves no whole pixel, so no grey image can be made.
    EXPECT_FALSE(zm::grayScaleImage(UIImage::imageWithSize({0.5, 3})));
}

}  // namespace
