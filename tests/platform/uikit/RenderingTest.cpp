/*
 * Draws views, layers and images into bitmap contexts and checks the result pixel by pixel. A
 * typical test builds a small view tree in plain colours, renders it through its layer with the
 * fixture's helper, then reads single pixels or counts those in a rectangle that pass a colour
 * test. Positions in these helpers are points and get multiplied by the render scale, so the
 * capture and the reading must use the same scale. The current image context is state shared with
 * the drawing code, so begins are paired with ends, and some tests check that no context is left
 * over.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAGradientLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;

// Full and zero channels come through opaque drawing without rounding, so they can be compared
// exactly. A sample taken right on an edge could be a mix of two colours, so sample points belong
// well inside an area.
const CGPixel kRed{255, 0, 0, 255};
const CGPixel kGreen{0, 255, 0, 255};
const CGPixel kBlue{0, 0, 255, 255};
const CGPixel kWhite{255, 255, 255, 255};
// Captures use a context that is not opaque, so a pixel nothing has painted is expected to be this
// value, with zero alpha as well as zero colour.
const CGPixel kClear{0, 0, 0, 0};

// The helpers keep no state between calls, so a test can change a view and capture it again to see
// the effect of that one change.
class RenderingTest : public UIKitTestCase {
protected:
    // Two pixels per point: a width of 200 points gives 400 pixels, and half points can be
    // addressed, as 98.5 becomes pixel column 197.
    static constexpr double kScale = 2;

    // The view drawn through its layer into an image context, as a capture does.
    std::shared_ptr<CGImage> capture(UIView& view, double scale = kScale) {
        // The size is the view's bounds in points; the context multiplies it by the scale. Passing
        // false for opaque keeps unpainted areas transparent, which the checks against kClear rely
        // on.
        UIGraphicsBeginImageContextWithOptions(view.bounds().size, false, scale);
        auto context = UIGraphicsGetCurrentContext();
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns an
        // image. The expectation records the failure, and the check on the next line keeps a null
        // context from being dereferenced.
        EXPECT_TRUE(context);
        if (context) view.layer()->renderInContext(*context);
        // The image has to be taken while the context is still current, so this comes before the
        // end call. The end call runs even when no context was made, because a refused begin still
        // needs its matching end.
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image ? image->cgImage() : nullptr;
    }

    // The pixel at a point (in points) of a capture.
    static CGPixel at(const CGImage& image, double x, double y, double scale = kScale) {
        // The casts cut off fractions, so a point maps to the pixel that starts at or before it:
        // (195, 75) at scale 2 reads pixel (390, 150). The point must lie inside the capture.
        return image.pixelAt(size_t(x * scale), size_t(y * scale));
    }

    // Counts the pixels of a rectangle (in points) that pass a test.
    template <class Test>
    static long count(const CGImage& image, const CGRect& r, Test test, double scale = kScale) {
        // The end edges are excluded, so rectangles that touch do not count a pixel twice. With
        // scale 2, a rectangle at x 20 that is 160 wide covers pixel columns 40 to 359. The
        // rectangle must not reach past the image, since the loops do not clamp it.
        long n = 0;
        for (size_t y = size_t(r.origin.y * scale); y < size_t((r.origin.y + r.size.height) * scale); ++y) {
            for (size_t x = size_t(r.origin.x * scale); x < size_t((r.origin.x + r.size.width) * scale); ++x) {
                if (test(image.pixelAt(x, y))) ++n;
            }
        }
        return n;
    }

    // The alpha test matters: a transparent pixel has zero in all three colours and would
    // otherwise count as dark text.
    static bool dark(CGPixel p) { return p.alpha > 200 && p.red < 90 && p.green < 90 && p.blue < 90; }

    // Makes a picture of one pixel per point whose left and right halves differ, so a sampled
    // colour tells which part of the picture landed there. In the default size columns 0 to 19
    // take the left colour and 20 to 39 the right one.
    static std::shared_ptr<UIImage> halves(CGPixel left, CGPixel right, size_t w = 40, size_t h = 20) {
        std::vector<uint8_t> rgba(w * h * 4);
        for (size_t i = 0; i < w * h; ++i) {
            // i % w is the column, because the buffer is filled row after row with four bytes to a
            // pixel.
            const CGPixel p = (i % w) < w / 2 ? left : right;
            rgba[i * 4] = p.red;
            rgba[i * 4 + 1] = p.green;
            rgba[i * 4 + 2] = p.blue;
            rgba[i * 4 + 3] = p.alpha;
        }
        return UIImage::imageWithCGImage(CGImage::createWithRGBA(w, h, rgba.data()));
    }
};

TEST_F(RenderingTest, ARedViewWithALabelShowsRedAndTextInsideTheLabel) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {200, 80}});
    view->setBackgroundColor(UIColor::redColor());
    const CGRect labelFrame{{20, 20}, {160, 40}};
    auto label = std::make_shared<UILabel>(labelFrame);
    label->setText("Kestrin Vault");
    label->setTextColor(UIColor::blackColor());
    label->setFont(UIFont::boldSystemFontOfSize(20));
    view->addSubview(label);
    auto image = capture(*view);
    ASSERT_TRUE(image);
    // The picture is measured in pixels: 200 x 80 points at scale 2 are 400 x 160.
    EXPECT_EQ(image->width(), 400u);
    EXPECT_EQ(image->height(), 160u);
    EXPECT_EQ(at(*image, 5, 5), kRed);
    EXPECT_EQ(at(*image, 195, 75), kRed);
    // Text pixels inside the label, none outside it.
    EXPECT_GT(count(*image, labelFrame, dark), 200);
    // Counting over the whole view and getting the same number as inside the label proves that no
    // dark pixel lies outside it, without having to describe the area around the label.
    const long everywhere = count(*image, view->bounds(), dark);
    EXPECT_EQ(everywhere, count(*image, labelFrame, dark));
    // The label is transparent: between its glyphs the red shows.
    EXPECT_GT(count(*image, labelFrame, [](CGPixel p) { return p == kRed; }), 1000);
}

TEST_F(RenderingTest, AttributedRunsKeepTheirColours) {
    auto label = std::make_shared<UILabel>(CGRect{{0, 0}, {200, 40}});
    // The font covers the whole text, while the two colours added next cover characters 0 to 4 and
    // 5 to 9. The ranges meet without overlapping, so each letter has one colour.
    NSAttributedString text("WWWWWMMMMM", {{NSFontAttributeName, UIFont::boldSystemFontOfSize(24)}});
    text.addAttribute(NSForegroundColorAttributeName, UIColor::blueColor(), NSMakeRange(0, 5));
    text.addAttribute(NSForegroundColorAttributeName, UIColor::greenColor(), NSMakeRange(5, 5));
    label->setAttributedText(text);
    label->setTextAlignment(NSTextAlignment::Left);
    auto image = capture(*label);
    // The colour border lies where the five W's end, so it is measured with the same font instead
    // of being written as a number. This works because the label is aligned left and the text
    // starts at x 0.
    const double split = UIStringDrawing::sizeWithFont("WWWWW", UIFont::boldSystemFontOfSize(24)).width;
    const auto blue = [](CGPixel p) { return p.blue > 200 && p.red < 60 && p.green < 60; };
    const auto green = [](CGPixel p) { return p.green > 200 && p.red < 60 && p.blue < 60; };
    // Two points on either side of the border are left out, since smoothed glyph edges may reach
    // across it. The right rectangle starts at split + 2 and is 198 - split wide, so it ends at
    // 200, the label's right edge.
    EXPECT_GT(count(*image, {{0, 0}, {split - 2, 40}}, blue), 100);
    EXPECT_EQ(count(*image, {{0, 0}, {split - 2, 40}}, green), 0);
    EXPECT_GT(count(*image, {{split + 2, 0}, {198 - split, 40}}, green), 100);
    EXPECT_EQ(count(*image, {{split + 2, 0}, {198 - split, 40}}, blue), 0);
}

TEST_F(RenderingTest, ContentModesPlaceTheImage) {
    // A 40 x 20 picture, red on the left and blue on the right, in a 100 x 100 view.
    struct Case {
        // Each row gives one sample point in the view and the colour that the mode should put
        // there. White stands for the view's own background, where the picture does not reach.
        UIViewContentMode mode;
        CGPoint point;
        CGPixel expected;
    };
    // The picture's seam gives the expected colours. Fit scales by 2.5, the smaller of 100/40 and
    // 100/20, and covers y 25 to 75; Fill scales by 5 and covers x -50 to 150. Both have the seam
    // at x 50. TopLeft has it at x 20, and BottomRight, covering x 60 to 100 and y 80 to 100, has
    // it at x 80.
    const Case cases[] = {
        // Fit: 100 x 50, centred, white above and below.
        {UIViewContentMode::ScaleAspectFit, {25, 50}, kRed},
        {UIViewContentMode::ScaleAspectFit, {75, 50}, kBlue},
        {UIViewContentMode::ScaleAspectFit, {50, 10}, kWhite},
        {UIViewContentMode::ScaleAspectFit, {50, 90}, kWhite},
        // Fill: 200 x 100, centred: the middle of the picture fills the view.
        {UIViewContentMode::ScaleAspectFill, {25, 10}, kRed},
        {UIViewContentMode::ScaleAspectFill, {75, 90}, kBlue},
        // Stretched over the whole view.
        {UIViewContentMode::ScaleToFill, {10, 5}, kRed},
        {UIViewContentMode::ScaleToFill, {90, 95}, kBlue},
        // At its own size in the middle: 40 x 20 around (50, 50).
        {UIViewContentMode::Center, {35, 50}, kRed},
        {UIViewContentMode::Center, {65, 50}, kBlue},
        {UIViewContentMode::Center, {20, 50}, kWhite},
        {UIViewContentMode::TopLeft, {5, 5}, kRed},
        {UIViewContentMode::TopLeft, {30, 5}, kBlue},
        {UIViewContentMode::TopLeft, {50, 50}, kWhite},
        {UIViewContentMode::BottomRight, {95, 95}, kBlue},
        {UIViewContentMode::BottomRight, {65, 95}, kRed},
    };
    for (const auto& c : cases) {
        // A fresh view for each row keeps one mode's layout or contents from affecting the next.
        auto view = std::make_shared<UIImageView>(CGRect{{0, 0}, {100, 100}});
        view->setBackgroundColor(UIColor::whiteColor());
        view->setImage(halves(kRed, kBlue));
        view->setContentMode(c.mode);
        auto image = capture(*view);
        EXPECT_EQ(at(*image, c.point.x, c.point.y), c.expected)
            << "mode " << int(c.mode) << " at " << c.point.x << "," << c.point.y;
    }
}

TEST_F(RenderingTest, AspectFillSpillsOverItsBoundsUnlessItClips) {
    for (bool clips : {false, true}) {
        auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {200, 100}});
        parent->setBackgroundColor(UIColor::whiteColor());
        // Filling a 100 x 100 view with a 40 x 20 picture scales it by 5 to 200 x 100. Centred on
        // x 100 it covers x 0 to 200, the whole parent, so 50 points spill over on each side of
        // the view.
        auto view = std::make_shared<UIImageView>(CGRect{{50, 0}, {100, 100}});
        view->setImage(halves(kRed, kBlue));
        view->setContentMode(UIViewContentMode::ScaleAspectFill);
        view->setClipsToBounds(clips);
        parent->addSubview(view);
        auto image = capture(*parent);
        // Points 10 and 190 lie in the parent but outside the image view. They show the picture
        // when clipping is off and the parent's white when it is on; points 60 and 140 lie inside
        // and must not change.
        EXPECT_EQ(at(*image, 10, 50), clips ? kWhite : kRed) << clips;
        EXPECT_EQ(at(*image, 190, 50), clips ? kWhite : kBlue) << clips;
        EXPECT_EQ(at(*image, 60, 50), kRed) << clips;
        EXPECT_EQ(at(*image, 140, 50), kBlue) << clips;
    }
}

TEST_F(RenderingTest, CornersBordersAndClipping) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    view->setBackgroundColor(UIColor::greenColor());
    // The corner arcs have their centres 20 points in from both edges. Point (1, 1) is about 26.9
    // points from the centre (20, 20), beyond the radius, so it must stay transparent.
    view->layer()->cornerRadius = 20;
    view->layer()->borderWidth = 4;
    view->layer()->borderColor = UIColor::redColor();
    view->setClipsToBounds(true);
    // This subview covers 80 to 140 both ways and so reaches 40 points past its parent. Near the
    // corner, (90, 90) is about 14.1 points from the arc's centre (80, 80), inside the border's
    // inner radius of 16, while (98.5, 98.5) is about 26.2 points away and gets cut.
    auto overflow = std::make_shared<UIView>(CGRect{{80, 80}, {60, 60}});
    overflow->setBackgroundColor(UIColor::blueColor());
    view->addSubview(overflow);
    auto image = capture(*view);
    EXPECT_EQ(at(*image, 1, 1), kClear);        // outside the rounded corner
    EXPECT_EQ(at(*image, 50, 1), kRed);         // the border, inside the edge
    EXPECT_EQ(at(*image, 50, 50), kGreen);
    EXPECT_EQ(at(*image, 90, 90), kBlue);       // the subview, under the border
    EXPECT_EQ(at(*image, 99, 50), kRed);        // the border is drawn over subviews
    EXPECT_EQ(at(*image, 98.5, 98.5), kClear);  // the subview is cut at the rounded corner
}

TEST_F(RenderingTest, SubviewsDrawInOrderWithAlphaAndWithoutHiddenOnes) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {100, 50}});
    view->setBackgroundColor(UIColor::whiteColor());
    auto back = std::make_shared<UIView>(CGRect{{0, 0}, {60, 50}});
    back->setBackgroundColor(UIColor::redColor());
    auto front = std::make_shared<UIView>(CGRect{{40, 0}, {60, 50}});
    front->setBackgroundColor(UIColor::blueColor());
    // The hidden view is black, covers everything and is added last, so if it were drawn, both of
    // the following samples would be black.
    auto hidden = std::make_shared<UIView>(CGRect{{0, 0}, {100, 50}});
    hidden->setBackgroundColor(UIColor::blackColor());
    hidden->setHidden(true);
    view->addSubview(back);
    view->addSubview(front);
    view->addSubview(hidden);
    auto image = capture(*view);
    EXPECT_EQ(at(*image, 10, 10), kRed);
    // The two views overlap from x 40 to 60, so x 50 shows whichever is in front: first the later
    // sibling, then the one brought forward.
    EXPECT_EQ(at(*image, 50, 10), kBlue);
    view->bringSubviewToFront(back);
    EXPECT_EQ(at(*capture(*view), 50, 10), kRed);
    back->setAlpha(0.5);
    // Half of red (255, 0, 0) over white (255, 255, 255) gives 255, 127.5, 127.5. The tolerances
    // leave room for rounding.
    const CGPixel blended = at(*capture(*view), 10, 10);
    EXPECT_NEAR(blended.red, 255, 1);
    EXPECT_NEAR(blended.green, 128, 2);
    EXPECT_NEAR(blended.blue, 128, 2);
    // Alpha applies to a view with its subviews as one picture.
    auto group = std::make_shared<UIView>(CGRect{{0, 0}, {100, 50}});
    // The red group is fully covered by its blue child. Flattened first and then halved over
    // white, the result is (128, 128, 255). If alpha were applied to each view in turn, red would
    // first give (255, 128, 128) and blue over that about (128, 64, 192).
    group->setBackgroundColor(UIColor::redColor());
    auto child = std::make_shared<UIView>(CGRect{{0, 0}, {100, 50}});
    child->setBackgroundColor(UIColor::blueColor());
    group->addSubview(child);
    group->setAlpha(0.5);
    auto canvas = std::make_shared<UIView>(CGRect{{0, 0}, {100, 50}});
    canvas->setBackgroundColor(UIColor::whiteColor());
    canvas->addSubview(group);
    const CGPixel p = at(*capture(*canvas), 50, 25);
    EXPECT_NEAR(p.red, 128, 2);
    EXPECT_NEAR(p.green, 128, 2);
    EXPECT_NEAR(p.blue, 255, 1);
}

TEST_F(RenderingTest, BoundsOriginAndTransformMoveTheContent) {
    auto scroller = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    scroller->setBackgroundColor(UIColor::whiteColor());
    auto marker = std::make_shared<UIView>(CGRect{{0, 50}, {100, 10}});
    marker->setBackgroundColor(UIColor::redColor());
    scroller->addSubview(marker);
    // With the bounds origin at 40, the marker at y 50 to 60 shows at y 10 to 20. The sample at 55
    // lies where the marker would be without scrolling, so white there proves that it really
    // moved.
    scroller->setBounds({{0, 40}, {100, 100}});  // scrolled down by 40
    auto image = capture(*scroller);
    EXPECT_EQ(at(*image, 50, 15), kRed);
    EXPECT_EQ(at(*image, 50, 55), kWhite);
    // The same scrolled view inside another moves its content once, not twice.
    auto window = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    window->addSubview(scroller);
    // Applying the offset twice would put the marker at y -30, out of sight, and the sample at 15
    // would no longer be red.
    auto nested = ViewRenderer::imageOfView(*window, kScale, true)->cgImage();
    EXPECT_EQ(at(*nested, 50, 15), kRed);
    EXPECT_EQ(at(*nested, 50, 55), kWhite);

    auto canvas = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    auto bar = std::make_shared<UIView>(CGRect{{40, 0}, {20, 100}});
    bar->setBackgroundColor(UIColor::blueColor());
    // The transform turns the bar about its centre (50, 50), so a column at x 40 to 60 becomes a
    // row at y 40 to 60. Point (10, 50) is newly covered, and (50, 10), covered before the turn,
    // is bare again.
    bar->setTransform(CGAffineTransformMakeRotation(M_PI / 2));  // now lies across
    canvas->addSubview(bar);
    auto turned = capture(*canvas);
    EXPECT_EQ(at(*turned, 10, 50), kBlue);
    EXPECT_EQ(at(*turned, 50, 10), kClear);
}

TEST_F(RenderingTest, TemplateImagesTakeTheTintColour) {
    auto view = std::make_shared<UIImageView>(CGRect{{0, 0}, {40, 20}});
    // A template image supplies its alpha and the tint supplies the colour: the opaque red half
    // turns green, and the clear half stays clear.
    view->setImage(halves(kRed, kClear)->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate));
    view->setTintColor(UIColor::greenColor());
    auto image = capture(*view);
    EXPECT_EQ(at(*image, 5, 10), kGreen);
    EXPECT_EQ(at(*image, 35, 10), kClear);
}

TEST_F(RenderingTest, AProgressBarFillsWithItsOwnColoursElseTheTint) {
    const struct {
        const char* name;
        std::optional<UIColor> progressTint, trackTint;
        // The track pixel is compared only in rows that set a track colour; the empty pixel in the
        // other rows is a filler.
        CGPixel filled, track;
    } cases[] = {
        {"own colours", UIColor::redColor(), UIColor::blueColor(), kRed, kBlue},
        {"progress colour only", UIColor::redColor(), std::nullopt, kRed, CGPixel{}},
        {"the tint", std::nullopt, std::nullopt, kGreen, CGPixel{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = std::make_shared<UIProgressView>();
        bar->setFrame({{0, 0}, {100, 4}});
        bar->setTintColor(UIColor::greenColor());
        bar->progressTintColor = c.progressTint;
        bar->trackTintColor = c.trackTint;
        // At 0.6 of 100 points the fill ends at x 60, so x 10 lies in the filled part and x 90 in
        // the track.
        bar->setProgress(0.6f);
        auto image = capture(*bar);
        ASSERT_TRUE(image);
        EXPECT_EQ(at(*image, 10, 2), c.filled);
        // The unfilled part shows the track: its own colour, else the
        // default grey, never the fill.
        EXPECT_NE(at(*image, 90, 2), c.filled);
        if (c.trackTint) {
            EXPECT_EQ(at(*image, 90, 2), c.track);
        }
    }
}

TEST_F(RenderingTest, LayersDrawGradientsContentsAndMasks) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    auto gradient = std::make_shared<CAGradientLayer>();
    gradient->frame = {{0, 0}, {100, 100}};
    gradient->colors = {UIColor::redColor(), UIColor::blueColor()};
    view->layer()->addSublayer(gradient);
    auto image = capture(*view);
    // With no direction set, the gradient runs from top to bottom. Samples one point from the ends
    // are slightly mixed already, hence limits such as 245 and 10 instead of exact colours.
    const CGPixel top = at(*image, 50, 1), middle = at(*image, 50, 50), bottom = at(*image, 50, 99);
    EXPECT_GT(top.red, 245);
    EXPECT_LT(top.blue, 10);
    EXPECT_NEAR(middle.red, 128, 6);
    EXPECT_NEAR(middle.blue, 128, 6);
    EXPECT_GT(bottom.blue, 245);

    // A mask layer whose contents are opaque on the left only.
    auto masked = std::make_shared<UIView>(CGRect{{0, 0}, {100, 50}});
    masked->setBackgroundColor(UIColor::redColor());
    auto mask = std::make_shared<CALayer>();
    mask->frame = {{0, 0}, {100, 50}};
    // The 40 x 20 contents are stretched over the 100 x 50 mask, so its opaque part ends at x 50.
    // The mask acts through its alpha: its white does not show, and the view keeps its red where
    // the mask is opaque.
    mask->contents = halves(kWhite, kClear);
    masked->layer()->mask = mask;
    auto cut = capture(*masked);
    EXPECT_EQ(at(*cut, 20, 25), kRed);
    EXPECT_EQ(at(*cut, 80, 25), kClear);
}

// Paints a horizontal band ten points high across the middle through whatever context is current,
// so it shows whether the renderer sets up that context before it calls drawRect.
class CrossView : public UIView {
public:
    using UIView::UIView;
    void drawRect(const CGRect& rect) override {
        auto context = UIGraphicsGetCurrentContext();
        // The macro leaves the function at once on failure, which is allowed here because drawRect
        // returns nothing; the calls below then cannot reach a null context.
        ASSERT_TRUE(context);
        context->setFillColor(UIColor::blueColor());
        // For a rectangle 100 points high the band runs from y 45 to 55, so the sample at y 50
        // hits it and the one at y 20 shows the background.
        context->fillRect({{0, rect.size.height / 2 - 5}, {rect.size.width, 10}});
    }
};

TEST_F(RenderingTest, DrawRectDrawsIntoTheCurrentContextAboveTheBackground) {
    auto view = std::make_shared<CrossView>(CGRect{{0, 0}, {100, 100}});
    view->setBackgroundColor(UIColor::whiteColor());
    auto image = capture(*view);
    EXPECT_EQ(at(*image, 50, 50), kBlue);
    EXPECT_EQ(at(*image, 50, 20), kWhite);
    // After the rendering, no context is left current.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST_F(RenderingTest, ButtonsShowTheirTitles) {
    auto button = std::make_shared<UIButton>(UIButtonType::System);
    button->setFrame({{0, 0}, {120, 44}});
    button->setTitle("Save", UIControlStateNormal);
    // No title colour is set, so the title must take the tint. The two counts then show that it
    // sits near the middle: plenty of red between x 30 and 90, none in the first 25 points.
    button->setTintColor(UIColor::redColor());
    auto image = capture(*button);
    const auto reddish = [](CGPixel p) { return p.alpha > 200 && p.red > 200 && p.green < 80; };
    EXPECT_GT(count(*image, {{30, 5}, {60, 34}}, reddish), 50);
    EXPECT_EQ(count(*image, {{0, 0}, {25, 44}}, reddish), 0);
}

TEST_F(RenderingTest, PicturesDrawnSmallAreAveragedUnlessDrawnFast) {
    // A one-pixel checkerboard drawn at an eighth of its size.
    std::vector<uint8_t> rgba(400 * 400 * 4, 255);
    for (size_t i = 0; i < 400 * 400; ++i) {
        // A pixel is black where its column plus its row is odd. Byte 3, the alpha, keeps the 255
        // it was filled with, so the black squares are opaque.
        if ((i % 400 + i / 400) % 2) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0;
    }
    auto board = UIImage::imageWithCGImage(CGImage::createWithRGBA(400, 400, rgba.data()));
    for (auto quality : {CGInterpolationQuality::Default, CGInterpolationQuality::High, CGInterpolationQuality::None}) {
        UIGraphicsBeginImageContextWithOptions({50, 50}, false, 1);
        UIGraphicsGetCurrentContext()->setInterpolationQuality(quality);
        board->drawInRect({{0, 0}, {50, 50}});
        auto small = UIGraphicsGetImageFromCurrentImageContext()->cgImage();
        UIGraphicsEndImageContext();
        // Each target pixel covers 8 x 8 source pixels, 32 black and 32 white, whose average is
        // 127.5. The limit of 30 accepts 99 to 157 and rejects pure black and white, which are 128
        // and 127 away.
        const long grey = count(*small, {{0, 0}, {50, 50}}, [](CGPixel p) { return std::abs(p.red - 128) < 30; }, 1);
        if (quality == CGInterpolationQuality::None) {
            EXPECT_EQ(grey, 0);  // the fast way picks single pixels: black or white
        } else {
            // 2500 is 50 x 50, so every pixel has to be averaged, those along the edges included.
            EXPECT_EQ(grey, 2500) << int(quality);
        }
    }
}

TEST_F(RenderingTest, ResizableImagesKeepTheirCaps) {
    // A 12 x 12 picture: a red frame 4 pixels wide around a blue middle.
    std::vector<uint8_t> rgba(12 * 12 * 4);
    for (size_t i = 0; i < 144; ++i) {
        const size_t x = i % 12, y = i / 12;
        const bool frame = x < 4 || x >= 8 || y < 4 || y >= 8;
        rgba[i * 4] = frame ? 255 : 0;
        rgba[i * 4 + 2] = frame ? 0 : 255;
        rgba[i * 4 + 3] = 255;
    }
    auto picture = UIImage::imageWithCGImage(CGImage::createWithRGBA(12, 12, rgba.data()));
    auto view = std::make_shared<UIImageView>(CGRect{{0, 0}, {60, 40}});
    // The insets fix four points on each side, leaving a 4 x 4 middle to stretch. In the 60 x 40
    // view the blue then covers x 4 to 56 and y 4 to 36.
    view->setImage(picture->resizableImageWithCapInsets({4, 4, 4, 4}));
    auto image = capture(*view, 1);
    EXPECT_EQ(at(*image, 2, 20, 1), kRed);   // the left cap stays 4 wide
    EXPECT_EQ(at(*image, 6, 20, 1), kBlue);  // the middle stretches
    EXPECT_EQ(at(*image, 54, 20, 1), kBlue);
    EXPECT_EQ(at(*image, 57, 20, 1), kRed);
    EXPECT_EQ(at(*image, 30, 2, 1), kRed);
    // Stretched whole, the frame would grow with the picture.
    view->setImage(picture);
    // Without caps the width grows by 60/12 = 5, so the left frame becomes 20 points wide and x 12
    // turns red. With caps that same point lies in the blue middle.
    EXPECT_EQ(at(*capture(*view, 1), 12, 20, 1), kRed);
}

TEST_F(RenderingTest, ImageContextsNestAndRefuseEmptySizes) {
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    UIGraphicsBeginImageContextWithOptions({10, 5}, true, 3);
    auto outer = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(outer);
    outer->setFillColor(UIColor::redColor());
    outer->fillRect({{0, 0}, {10, 5}});
    // A size with no width gives no context, yet the begin still counts as a level: the current
    // context is null until the matching end uncovers the outer one again.
    UIGraphicsBeginImageContextWithOptions({0, 5}, false, 1);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsBeginImageContext({2, 2});
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext()->scale(), 1);
    UIGraphicsEndImageContext();
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{10, 5}));
    EXPECT_EQ(image->scale(), 3);
    // Ten points at scale 3 are 30 pixels and five are 15, so (29, 14) is the last pixel and shows
    // that the fill reached the far corner.
    EXPECT_EQ(image->cgImage()->width(), 30u);
    EXPECT_FALSE(image->cgImage()->hasAlpha());
    EXPECT_EQ(image->cgImage()->pixelAt(29, 14), kRed);
    UIGraphicsEndImageContext();  // one too many changes nothing
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    // Scale 0 stands for the screen's.
    UIGraphicsBeginImageContextWithOptions({1, 1}, false, 0);
    EXPECT_EQ(UIGraphicsGetCurrentContext()->scale(), 2);
    UIGraphicsEndImageContext();
}

TEST_F(RenderingTest, ImageOfViewAndDrawViewHierarchy) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {30, 20}});
    view->setBackgroundColor(UIColor::redColor());
    auto opaque = ViewRenderer::imageOfView(*view, 1, true);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->size(), (CGSize{30, 20}));
    EXPECT_EQ(opaque->cgImage()->pixelAt(0, 0), kRed);
    // A view made without a frame has an empty size, so there is nothing to draw and the result is
    // null.
    EXPECT_EQ(ViewRenderer::imageOfView(*std::make_shared<UIView>(), 1, false), nullptr);

    // Unlike the capture helper, this call draws into the current context. None is open here, so
    // it reports false.
    EXPECT_FALSE(view->drawViewHierarchyInRect({{0, 0}, {30, 20}}, false));
    UIGraphicsBeginImageContextWithOptions({60, 40}, false, 1);
    EXPECT_TRUE(view->drawViewHierarchyInRect({{0, 0}, {60, 40}}, true));
    auto scaled = UIGraphicsGetImageFromCurrentImageContext()->cgImage();
    UIGraphicsEndImageContext();
    // The 30 x 20 view has to be stretched to the 60 x 40 rectangle. Drawn at its own size it
    // would leave this far corner unpainted.
    EXPECT_EQ(scaled->pixelAt(59, 39), kRed);
}

}  // namespace
// A screen presented full screen hides its presenter in the window's picture,
// even where its own view has no background; a sheet does not.
TEST_F(RenderingTest, AWindowPictureLeavesOutWhatAFullScreenPresentationHides) {
    struct Case {
        UIModalPresentationStyle style;
        CGPixel underTheScreen;
    };
    for (const Case c : {Case{UIModalPresentationStyle::FullScreen, kWhite},
                         Case{UIModalPresentationStyle::OverFullScreen, kRed}}) {
        auto root = std::make_shared<UIViewController>();
        root->view()->setBackgroundColor(UIColor::redColor());
        auto window = showInWindow(root);
        auto copy = std::make_shared<UIViewController>();
        // With no background of its own, the presented screen lets whatever lies behind it show,
        // so the pixel tells whether the presenter was drawn: red if it was, white if not.
        copy->view()->setBackgroundColor(std::nullopt);
        copy->setModalPresentationStyle(c.style);
        root->presentViewController(copy, false, nullptr);
        settle();
        window->layoutIfNeeded();
        auto picture = ViewRenderer::imageOfView(*window, 1, true);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->cgImage()->pixelAt(10, 10), c.underTheScreen) << int(c.style);
        // The presentation is taken down before the next style is tried, so the rounds do not mix.
        root->dismissViewControllerAnimated(false, nullptr);
        settle();
    }
}

TEST_F(RenderingTest, EveryTabShowsAPictogramAboveItsTitle) {
    auto bar = std::make_shared<UITabBar>();
    bar->setFrame({{0, 0}, {320, 49}});
    bar->setBackgroundColor(UIColor::whiteColor());
    // System items draw the platform's pictograms; an item with a picture draws it.
    auto picture = halves(kRed, kRed, 20, 20);
    std::vector<std::shared_ptr<UITabBarItem>> items{
        std::make_shared<UITabBarItem>(UITabBarSystemItem::Favorites, 0),
        std::make_shared<UITabBarItem>(UITabBarSystemItem::Search, 0),
        std::make_shared<UITabBarItem>(std::string("All items"), picture, picture),
        std::make_shared<UITabBarItem>(UITabBarSystemItem::More, 0)};
    bar->setItems(items);
    bar->layoutIfNeeded();
    auto image = capture(*bar);
    ASSERT_TRUE(image);
    // Any clear departure from white counts, in whichever channel, so tinted glyphs, grey titles
    // and the solid red picture all pass.
    const auto inked = [](CGPixel p) { return p.alpha > 200 && (p.red < 200 || p.green < 200 || p.blue < 200); };
    // Four tabs share 320 points, 80 each. The picture area starts 27 points into a tab and is 26
    // wide, so it is centred on the tab's middle at 40. The ranges y 6 to 30 and 33 to 47 do not
    // overlap, so a title cannot pass for a pictogram.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The pictogram's square above the title, and the title's line.
        EXPECT_GT(count(*image, {{i * 80.0 + 27, 6}, {26, 24}}, inked), 20) << "a pictogram";
        EXPECT_GT(count(*image, {{i * 80.0, 33}, {80, 14}}, inked), 10) << "a title";
    }
}

// A text field draws one line: a text of any length (a pasted page, a
// hostile value in a shared file) draws what fits, as its first characters
// do, and in a time bounded by the line, not by the text.
TEST_F(RenderingTest, ATextFieldOfAnyLengthDrawsWhatItsFirstCharactersDraw) {
    std::string longText;
    // Every seventh character takes two bytes in UTF-8, so byte positions and character positions
    // drift apart, and a cut made by bytes could fall inside a character.
    for (int i = 0; i < 150000; ++i) longText += i % 7 == 0 ? "\u00e9" : "W";
    for (bool secure : {false, true}) {
        // Builds a new field for each text, so nothing laid out for one text can carry over to the
        // other.
        auto drawn = [&](const std::string& text) {
            auto field = std::make_shared<UITextField>(CGRect{{0, 0}, {200, 30}});
            field->setBorderStyle(UITextBorderStyle::RoundedRect);
            field->setSecureTextEntry(secure);
            field->setText(text);
            return capture(*field);
        };
        const auto whole = drawn(longText);
        size_t prefix = 0;
        // Bytes of the form 10xxxxxx continue a character, so counting the others counts
        // characters. The loop stops just past the first byte of the 600th, and the next loop
        // takes in any bytes that still belong to it. Here the prefix is 686 bytes: 600
        // characters, 86 of them two bytes long. At more than a third of a point each, they
        // overrun the 200-point field.
        for (int points = 0; points < 600; ++prefix)
            if ((static_cast<unsigned char>(longText[prefix]) & 0xC0) != 0x80) ++points;
        while (prefix < longText.size() && (static_cast<unsigned char>(longText[prefix]) & 0xC0) == 0x80) ++prefix;
        const auto start = drawn(longText.substr(0, prefix));
        ASSERT_TRUE(whole && start) << secure;
        // Equal sizes are asserted first because the loops below use the bounds of one picture to
        // index both.
        ASSERT_EQ(whole->width(), start->width());
        ASSERT_EQ(whole->height(), start->height());
        long differ = 0;
        for (size_t y = 0; y < whole->height(); ++y)
            for (size_t x = 0; x < whole->width(); ++x)
                if (!(whole->pixelAt(x, y) == start->pixelAt(x, y))) ++differ;
        EXPECT_EQ(differ, 0) << (secure ? "secure" : "plain");
        // Two blank pictures would also match, so this proves that text was drawn. The rectangle
        // stays clear of the field's border, and the alpha test leaves out transparent pixels,
        // whose red is zero too.
        EXPECT_GT(count(*whole, {{10, 5}, {180, 20}}, [](const CGPixel& p) { return p.alpha > 0 && p.red < 128; }), 20)
            << secure;
    }
}

}  // namespace kestrin::test
