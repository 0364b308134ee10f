/*
 * Draws small shapes and images into contexts and reads single pixels back to check orientation,
 * paths, clips, gradients, blending, grey output, size limits and transforms. The usual course is
 * to create a context, set its state, draw, take a snapshot with makeImage and look at pixels well
 * away from soft edges. Pixel row 0 is the top of the image, whichever way the context's y axis
 * runs. The last test sets takeImage against makeImage for three kinds of context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"

namespace {

using namespace platform;

const CGPixel kRed{255, 0, 0, 255};
const CGPixel kBlue{0, 0, 255, 255};
const CGPixel kClear{0, 0, 0, 0};

// Two rows: red on top, blue below.
std::shared_ptr<CGImage> redOverBlue() {
    // Four bytes a pixel in the order red, green, blue, alpha, with the top row first.
    const uint8_t rgba[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    return CGImage::createWithRGBA(2, 2, rgba);
}

TEST(CGContextTest, BitmapContextsDrawImagesUprightAndUIContextsUpsideDown) {
    auto bitmap = CGContext::createBitmap(2, 2);
    bitmap->drawImage({{0, 0}, {2, 2}}, *redOverBlue());
    EXPECT_EQ(bitmap->makeImage()->pixelAt(0, 0), kRed);
    // In a context whose y runs downward the image comes out flipped, unless
    // the context is flipped first, as drawing code on the platform does.
    auto ui = CGContext::createImageContext({2, 2}, false, 1);
    ui->drawImage({{0, 0}, {2, 2}}, *redOverBlue());
    EXPECT_EQ(ui->makeImage()->pixelAt(0, 0), kBlue);
    // Together the two calls map y to 2 - y, which keeps the image within the context. In the
    // other order y would become -2 - y and the drawing would land outside.
    ui->translateCTM(0, 2);
    ui->scaleCTM(1, -1);
    ui->drawImage({{0, 0}, {2, 2}}, *redOverBlue());
    EXPECT_EQ(ui->makeImage()->pixelAt(0, 0), kRed);
}

TEST(CGContextTest, ArcsToPointsMakeRoundedCorners) {
    // A 40 x 40 rectangle with corners of radius 10, built from tangent arcs.
    auto context = CGContext::createImageContext({40, 40}, false, 1);
    context->setFillColor(UIColor::redColor());
    context->beginPath();
    // Starting halfway down the right side leaves a straight piece before the first corner. The
    // first arc runs down to (40, 30) and bends to (30, 40), where the next one picks up; the last
    // ends at (40, 10) and closePath joins it to the start.
    context->moveToPoint(40, 20);
    context->addArcToPoint(40, 40, 20, 40, 10);
    context->addArcToPoint(0, 40, 0, 20, 10);
    context->addArcToPoint(0, 0, 20, 0, 10);
    context->addArcToPoint(40, 0, 40, 20, 10);
    context->closePath();
    EXPECT_FALSE(context->isPathEmpty());
    context->fillPath();
    // Filling uses up the path, so the next shape starts from an empty one.
    EXPECT_TRUE(context->isPathEmpty());
    auto image = context->makeImage();
    // The centre of pixel (1, 1) lies about 12.0 from the corner circle's centre at (10, 10),
    // beyond the radius of 10, so it must stay clear.
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 39}, {39, 39}, {1, 1}}) EXPECT_EQ(image->pixelAt(x, y), kClear) << x << "," << y;
    // Pixel (5, 5) is about 6.4 from that same centre, inside the curve, and the middles of the
    // four sides reach the very edge.
    for (auto [x, y] : {std::pair{20, 20}, {20, 0}, {0, 20}, {39, 20}, {20, 39}, {5, 5}}) EXPECT_EQ(image->pixelAt(x, y), kRed) << x << "," << y;
    // In one line, the arc is a plain line to the corner.
    auto straight = CGContext::createImageContext({10, 10}, false, 1);
    straight->setStrokeColor(UIColor::redColor());
    straight->setLineWidth(2);
    straight->moveToPoint(0, 5);
    // The three points lie on one line, so no circle can touch both legs. The path only reaches
    // (5, 5), which is why pixel 4 is painted and pixel 8 is not; a width of 2 around y = 5 covers
    // rows 4 and 5 fully.
    straight->addArcToPoint(5, 5, 10, 5, 3);
    straight->strokePath();
    EXPECT_EQ(straight->makeImage()->pixelAt(4, 5), kRed);
    EXPECT_EQ(straight->makeImage()->pixelAt(8, 5), kClear);
}

TEST(CGContextTest, ClippingByPathRectangleAndMask) {
    auto context = CGContext::createImageContext({20, 10}, false, 1);
    // Saved before both the clip and the colour are set, so that one restore undoes the two
    // together.
    context->saveGState();
    context->clipToRect({{0, 0}, {10, 10}});
    EXPECT_EQ(context->getClipBoundingBox(), (CGRect{{0, 0}, {10, 10}}));
    context->setFillColor(UIColor::redColor());
    context->fillRect({{0, 0}, {20, 10}});
    context->restoreGState();
    auto image = context->makeImage();
    EXPECT_EQ(image->pixelAt(5, 5), kRed);
    EXPECT_EQ(image->pixelAt(15, 5), kClear);
    // The restored state has the old colour and no clip.
    context->fillRect({{0, 0}, {20, 10}});
    // No colour was set before the save, so this fill shows the default, opaque black, and reaches
    // x = 15 because the clip is gone.
    EXPECT_EQ(context->makeImage()->pixelAt(15, 5), (CGPixel{0, 0, 0, 255}));

    // A grey mask lets through where it is light; an image mask where it is dark.
    const uint8_t halves[] = {255, 255, 255, 255, 0, 0, 0, 255};
    auto light = CGImage::createGrayCopy(CGImage::createWithRGBA(2, 1, halves));
    for (bool imageMask : {false, true}) {
        auto masked = CGContext::createBitmap(20, 10);
        // The two mask pixels, white then black, stretch over 20 columns and meet at x = 10. The
        // checks at 3 and 17 keep clear of any blending there.
        masked->clipToMask({{0, 0}, {20, 10}}, imageMask ? *CGImage::createImageMask(light) : *light);
        masked->setFillColor(UIColor::blueColor());
        masked->fillRect({{0, 0}, {20, 10}});
        auto out = masked->makeImage();
        EXPECT_EQ(out->pixelAt(3, 5), imageMask ? kClear : kBlue) << imageMask;
        EXPECT_EQ(out->pixelAt(17, 5), imageMask ? kBlue : kClear) << imageMask;
    }
    // Outside the mask's rectangle nothing is drawn.
    auto partial = CGContext::createBitmap(20, 10);
    // A 1 x 1 image reads only the first, white pixel of the array, so this mask lets everything
    // through and only its rectangle can hold the fill back.
    partial->clipToMask({{0, 0}, {10, 10}}, *CGImage::createGrayCopy(CGImage::createWithRGBA(1, 1, halves)));
    partial->setFillColor(UIColor::blueColor());
    partial->fillRect({{0, 0}, {20, 10}});
    EXPECT_EQ(partial->makeImage()->pixelAt(15, 5), kClear);
    EXPECT_EQ(partial->makeImage()->pixelAt(5, 5), kBlue);
}

TEST(CGContextTest, EvenOddFillLeavesTheHole) {
    auto context = CGContext::createImageContext({30, 30}, false, 1);
    context->setFillColor(UIColor::redColor());
    context->addRect({{0, 0}, {30, 30}});
    // Point (15, 15) lies in both rectangles, an even count, and stays empty; (5, 5) lies in one
    // and is filled. Both rectangles run the same way round, so a nonzero winding fill would cover
    // the hole.
    context->addRect({{10, 10}, {10, 10}});
    context->eoFillPath();
    auto image = context->makeImage();
    EXPECT_EQ(image->pixelAt(5, 5), kRed);
    EXPECT_EQ(image->pixelAt(15, 15), kClear);
}

TEST(CGContextTest, GradientsRunBetweenTheirEnds) {
    auto context = CGContext::createImageContext({100, 10}, false, 1);
    const CGGradient gradient{{UIColor::redColor(), UIColor::blueColor()}, {}};
    context->drawLinearGradient(gradient, {20, 0}, {80, 0}, 0);
    auto image = context->makeImage();
    EXPECT_EQ(image->pixelAt(5, 5).alpha, 0);  // before the start, not extended
    // Column 50 is halfway from 20 to 80, so both colours stand near 128; the tolerance takes in
    // the pixel's centre lying at 50.5.
    EXPECT_NEAR(image->pixelAt(50, 5).red, 128, 5);
    EXPECT_NEAR(image->pixelAt(50, 5).blue, 128, 5);
    context->drawLinearGradient(gradient, {20, 0}, {80, 0},
                                kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
    auto extended = context->makeImage();
    EXPECT_EQ(extended->pixelAt(5, 5), kRed);
    EXPECT_EQ(extended->pixelAt(95, 5), kBlue);

    auto radial = CGContext::createImageContext({40, 40}, false, 1);
    // Red starts at a circle of radius 0 and blue is reached at radius 20. Pixel (20, 38) lies
    // about 18.5 out, some 93% of the way, hence mostly blue.
    radial->drawRadialGradient(gradient, {20, 20}, 0, {20, 20}, 20, 0);
    auto round = radial->makeImage();
    EXPECT_GT(round->pixelAt(20, 20).red, 240);
    EXPECT_GT(round->pixelAt(20, 38).blue, 200);
    EXPECT_EQ(round->pixelAt(0, 0).alpha, 0);  // beyond the outer circle
}

TEST(CGContextTest, AlphaAndBlendModes) {
    auto context = CGContext::createBitmap(4, 4, CGColorSpaceModel::RGB, CGImageAlphaInfo::NoneSkipFirst);
    context->setAlpha(0.5);
    context->setFillColor(UIColor::whiteColor());
    context->fillRect({{0, 0}, {4, 4}});
    // Half-strength white over the black of a context without alpha gives 0.5 * 255 = 127.5, which
    // may round either way.
    EXPECT_NEAR(context->makeImage()->pixelAt(1, 1).red, 128, 1);

    // Copy replaces what is there, alpha included; normal blends over it.
    auto layered = CGContext::createBitmap(4, 4);
    layered->setFillColor(UIColor::redColor());
    layered->fillRect({{0, 0}, {4, 4}});
    layered->setBlendMode(CGBlendMode::Copy);
    layered->setFillColor(UIColor::blueColor().colorWithAlphaComponent(0.5));
    // Only columns 0 and 1 are covered, so column 3 still shows the red beneath. Normal blending
    // would have left alpha at 255 and about half the red here.
    layered->fillRect({{0, 0}, {2, 4}});
    auto image = layered->makeImage();
    EXPECT_NEAR(image->pixelAt(0, 0).alpha, 128, 1);
    EXPECT_EQ(image->pixelAt(0, 0).red, 0);
    EXPECT_EQ(image->pixelAt(3, 0), kRed);
    layered->clearRect({{0, 0}, {4, 4}});
    EXPECT_EQ(layered->makeImage()->pixelAt(3, 3), kClear);
}

TEST(CGContextTest, GreyContextsMakeGreyImagesWithoutAlpha) {
    auto context = CGContext::createBitmap(2, 1, CGColorSpaceModel::Gray, CGImageAlphaInfo::None);
    ASSERT_TRUE(context);
    // Transparent parts of what is drawn come out black.
    const uint8_t rgba[] = {0, 255, 0, 255, 0, 0, 0, 0};
    context->drawImage({{0, 0}, {2, 1}}, *CGImage::createWithRGBA(2, 1, rgba));
    auto image = context->makeImage();
    EXPECT_EQ(image->colorSpace(), CGColorSpaceModel::Gray);
    EXPECT_EQ(image->alphaInfo(), CGImageAlphaInfo::None);
    // Green weighs about 0.59 in the usual luminance formula, and 0.59 * 255 is about 150.
    EXPECT_NEAR(image->pixelAt(0, 0).red, 150, 2);
    EXPECT_EQ(image->pixelAt(1, 0), (CGPixel{0, 0, 0, 255}));
}

TEST(CGContextTest, ContextsBeyondTheLimitsAreRefused) {
    EXPECT_EQ(CGContext::createBitmap(0, 10), nullptr);
    // A side can be too long by itself: this one is only 400,000 pixels in all, against 400
    // million in the next case.
    EXPECT_EQ(CGContext::createBitmap(40000, 10), nullptr);
    EXPECT_EQ(CGContext::createBitmap(20000, 20000), nullptr);
    EXPECT_EQ(CGContext::createImageContext({-1, 10}, false, 1), nullptr);
    EXPECT_EQ(CGContext::createImageContext({10, 10}, false, 0), nullptr);
    // The scale counts towards the limit, as 20000 points at scale 2 are 40000 pixels a side.
    EXPECT_EQ(CGContext::createImageContext({20000, 20000}, false, 2), nullptr);
    auto context = CGContext::createImageContext({0.5, 0.5}, false, 3);
    ASSERT_TRUE(context);
    // Half a point at scale 3 is 1.5 pixels.
    EXPECT_EQ(context->width(), 2u);  // whole pixels, rounded up
}

TEST(CGContextTest, TransformsComposeAndSurviveUnbalancedRestores) {
    auto context = CGContext::createImageContext({10, 10}, false, 2);
    // The scale is already part of the starting matrix, so drawing is given in points and lands in
    // pixels.
    EXPECT_EQ(context->getCTM(), CGAffineTransformMakeScale(2, 2));
    context->saveGState();
    context->translateCTM(1, 2);
    // The shift is made in points and passes through the scale: (1, 2) becomes (2, 4) in the last
    // two members.
    EXPECT_EQ(context->getCTM(), (CGAffineTransform{2, 0, 0, 2, 2, 4}));
    context->restoreGState();
    context->restoreGState();  // one too many changes nothing
    EXPECT_EQ(context->getCTM(), CGAffineTransformMakeScale(2, 2));
    // With a zero scale the matrix would have no inverse, and device positions could not be turned
    // back into points.
    context->scaleCTM(0, 1);  // a degenerate scale is ignored
    EXPECT_EQ(context->getCTM(), CGAffineTransformMakeScale(2, 2));
}

}  // namespace

// The image taken from a finished context is the one a copy would give, of
// every kind of context, and what is drawn afterwards does not reach it.
TEST(CGContextTest, ATakenImageIsTheCopyAndDrawingAfterwardsLeavesItAlone) {
    struct Kind {
        const char* what;
        std::shared_ptr<CGContext> (*make)();
    };
    // The three contexts have the same 6 x 4 pixels, the first two as 3 x 2 points at scale 2.
    const Kind kinds[] = {
        {"transparent", [] { return CGContext::createImageContext({3, 2}, false, 2); }},
        {"opaque", [] { return CGContext::createImageContext({3, 2}, true, 2); }},
        {"grey", [] { return CGContext::createBitmap(6, 4, CGColorSpaceModel::Gray, CGImageAlphaInfo::None); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        auto context = kind.make();
        ASSERT_TRUE(context);
        // Half-transparent red makes the kinds differ: its alpha survives only where the context
        // stores one.
        context->setFillColor(UIColor{1, 0, 0, 0.5});
        context->fillRect({{0, 0}, {2, 1}});
        context->drawImage({{1, 1}, {2, 1}}, *redOverBlue());
        // The copy is made first, while the context still holds its drawing, and serves as the
        // reference for the taken image.
        const auto copy = context->makeImage();
        const auto taken = context->takeImage();
        ASSERT_TRUE(copy && taken);
        EXPECT_EQ(taken->colorSpace(), copy->colorSpace());
        EXPECT_EQ(taken->alphaInfo(), copy->alphaInfo());
        // The loop below indexes both images by the copy's size, so a mismatch has to stop the
        // test here.
        ASSERT_EQ(taken->width(), copy->width());
        ASSERT_EQ(taken->height(), copy->height());
        context->setFillColor(UIColor{0, 1, 0, 1});
        // Opaque green over the whole context would show in the taken image if the two still
        // shared pixels.
        context->fillRect({{0, 0}, {6, 4}});
        for (size_t y = 0; y < copy->height(); ++y)
            for (size_t x = 0; x < copy->width(); ++x) EXPECT_EQ(taken->pixelAt(x, y), copy->pixelAt(x, y));
    }
}
