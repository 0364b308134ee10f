/*
 * Checks a view that shows a blurred picture of the part of its parent lying under it, held in an
 * image view of its own. The factories only place the view; a blur call then makes the picture,
 * either once or again at an interval until the view is unloaded. The tests compare the picture's
 * size, its pixels and its identity to tell which region was drawn and whether a new picture was
 * made.
 */
#include "ui/common/MMBlurView.h"

#include <gtest/gtest.h>

#include "platform/dispatch/NSTimer.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/ui/common/ComponentScreenshots.h"
#include "ui/common/MMBlurComponents.h"

using platform::CGPixel;
using platform::CGRect;
using platform::UIColor;
using platform::UIView;

namespace kestrin::test {
namespace {

class MMBlurViewTest : public UIKitTestCase {
protected:
    // A 300 x 200 parent: red on the left half, blue on the right.
    std::shared_ptr<UIView> halvesParent() {
        auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {300, 200}});
        auto left = std::make_shared<UIView>(CGRect{{0, 0}, {150, 200}});
        left->setBackgroundColor(UIColor::redColor());
        auto right = std::make_shared<UIView>(CGRect{{150, 0}, {150, 200}});
        right->setBackgroundColor(UIColor(0, 0, 1, 1));
        // The colours meet at x 150, so a region that starts at 170 lies 20 points inside the
        // blue.
        parent->addSubview(left);
        parent->addSubview(right);
        return parent;
    }
};

TEST_F(MMBlurViewTest, FactoriesPlaceTheViewAndItsRegion) {
    auto parent = halvesParent();
    auto framed = MMBlurView::loadWithLocation({20, 30}, parent, CGRect{{20, 30}, {100, 60}});
    EXPECT_EQ(framed->parent(), parent);
    EXPECT_EQ(framed->location().x, 20);
    EXPECT_EQ(framed->backgroundImageView()->frame().size.width, 100);
    EXPECT_EQ(framed->backgroundImageView()->layer()->cornerRadius, 10);
    EXPECT_TRUE(framed->backgroundImageView()->clipsToBounds());
    EXPECT_EQ(framed->blurType(), MMBlurView::None);
    auto loaded = MMBlurView::load(parent);
    // Without a rectangle the view starts 64 points above its parent's top with no width, and its
    // location holds the same distance with the opposite sign.
    EXPECT_EQ(loaded->frame().origin.y, -64);
    EXPECT_EQ(loaded->location().y, 64);
    EXPECT_EQ(loaded->frame().size.width, 0);
    // The image view follows the new size but stays at 0, 0, because its frame is counted inside
    // the blur view and not in the parent.
    loaded->setFrame(CGRect{{5, 5}, {40, 30}});
    EXPECT_EQ(loaded->backgroundImageView()->frame(), (CGRect{{0, 0}, {40, 30}}));
}

TEST_F(MMBlurViewTest, BlursTheRegionUnderItOnceAtAQuarterSize) {
    auto parent = halvesParent();
    // Over the blue half only.
    auto blur = MMBlurView::loadWithLocation({170, 20}, parent, CGRect{{170, 20}, {100, 60}});
    parent->addSubview(blur);
    blur->blurWithColor(MMBlurComponents::lightEffect());
    EXPECT_EQ(blur->blurType(), MMBlurView::Once);
    const auto picture = blur->backgroundImageView()->image();
    ASSERT_TRUE(picture);
    // A quarter of 100 x 60 points is 25 x 15. At scale 2 that makes 50 x 30 pixels, so pixel (25,
    // 15) below is the centre.
    EXPECT_EQ(picture->size().width, 25);
    EXPECT_EQ(picture->size().height, 15);
    EXPECT_EQ(picture->scale(), 2);
    const CGPixel centre = picture->cgImage()->pixelAt(25, 15);
    // Limits instead of exact values, as the blur and the effect may shift the colour. Much red
    // here would mean that the wrong region was drawn.
    EXPECT_GT(centre.blue, 180);
    EXPECT_LT(centre.red, 60);

    // Later calls keep the first components and the first picture.
    auto first = blur->colorComponents();
    blur->blurWithColor(MMBlurComponents::darkEffect());
    EXPECT_EQ(blur->colorComponents(), first);
    // This compares pointers, so a picture drawn anew would fail even with equal pixels.
    EXPECT_EQ(blur->backgroundImageView()->image(), picture);
    // Resizing stretches the same picture.
    blur->setFrame(CGRect{{170, 20}, {120, 80}});
    EXPECT_EQ(blur->backgroundImageView()->image(), picture);
    EXPECT_EQ(blur->backgroundImageView()->frame().size.height, 80);
}

TEST_F(MMBlurViewTest, WithoutParentOrPictureItShowsNothing) {
    // There is nothing to draw from without a parent; the blur call has to return and leave the
    // image empty.
    auto blur = MMBlurView::loadWithLocation({0, 0}, nullptr, CGRect{{0, 0}, {100, 60}});
    blur->blurWithColor(MMBlurComponents::darkEffect());
    EXPECT_FALSE(blur->backgroundImageView()->image());
    // A view too small to reduce gives no picture either.
    auto parent = halvesParent();
    // A quarter of 3 points is 0.75, less than one whole point in either direction.
    auto small = MMBlurView::loadWithLocation({0, 0}, parent, CGRect{{0, 0}, {3, 3}});
    small->blurWithColor(MMBlurComponents::darkEffect());
    EXPECT_FALSE(small->backgroundImageView()->image());
}

TEST_F(MMBlurViewTest, TimedBlurRunsAtOnceAndStopsOnUnload) {
    auto parent = halvesParent();
    auto blur = MMBlurView::loadWithLocation({0, 0}, parent, CGRect{{0, 0}, {100, 60}});
    parent->addSubview(blur);
    blur->blurWithColorUpdateInterval(MMBlurComponents::skyEffect(), 0.5);
    EXPECT_EQ(blur->blurType(), MMBlurView::Timed);
    ASSERT_TRUE(blur->timer());
    // A wait of 0 is shorter than the 0.5 s interval, so the picture checked next must come from a
    // first update made at once and not from a timer tick.
    settle(0);
    EXPECT_TRUE(blur->backgroundImageView()->image());
    // Long enough for ticks at 0.5 s and 1.0 s, so the view is unloaded after repeated updates and
    // not just after the first.
    settle(1.2);
    // Unloading clears the view's own pointer. This copy is needed to see that the timer was
    // really invalidated, since a run loop keeps a valid timer alive and firing.
    auto timer = blur->timer();
    blur->unload();
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(blur->timer());
    EXPECT_FALSE(blur->superview());
}

TEST_F(MMBlurViewTest, ScreenshotOfABlurredBandOverAScreen) {
    auto controller = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(controller);
    auto root = controller->view();
    root->setBackgroundColor(UIColor::whiteColor());
    // Coloured stripes with text, the picture behind the band.
    const UIColor colours[] = {UIColor(0.95, 0.3, 0.2, 1), UIColor(0.2, 0.6, 0.95, 1), UIColor(0.3, 0.8, 0.4, 1),
                               UIColor(0.95, 0.8, 0.2, 1)};
    // Four stripes of equal height fill the root, so the band from y 200 to 420 has text and
    // colour behind it.
    const double height = root->bounds().size.height / 4;
    for (int i = 0; i < 4; ++i) {
        auto stripe = std::make_shared<UIView>(CGRect{{0, i * height}, {root->bounds().size.width, height}});
        stripe->setBackgroundColor(colours[i]);
        auto label = std::make_shared<platform::UILabel>(CGRect{{20, 20}, {300, 40}});
        label->setText("Behind the glass " + std::to_string(i + 1));
        stripe->addSubview(label);
        root->addSubview(stripe);
    }
    const CGRect band{{30, 200}, {315, 220}};
    auto blur = MMBlurView::loadWithLocation(band.origin, root, band);
    // The picture is made before the band and the title join the root, so it holds just the
    // stripes.
    blur->blurWithColor(MMBlurComponents::darkEffect());
    root->addSubview(blur);
    // Added last, so it lies over the band and stays sharp. Its middle, y 310, is also the middle
    // of the band.
    auto title = std::make_shared<platform::UILabel>(CGRect{{50, 290}, {275, 40}});
    title->setText("Blurred background");
    title->setTextColor(UIColor::whiteColor());
    root->addSubview(title);
    ASSERT_TRUE(blur->backgroundImageView()->image());
    EXPECT_TRUE(std::filesystem::exists(writeComponentScreenshot("blur-view")));
}

}  // namespace
}  // namespace kestrin::test
