// The large-type display: its transform, its font per device, the origin
// rectangle that hugs the text, and its closing.

#include <gtest/gtest.h>

#include "ui/browser/DisplayPasswordViewController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin::test {
namespace {

using platform::CGRectMake;

// The scale is the target's height divided by the source's, and the shift is the distance between
// the centres. For the third case, 21 / 84 = 0.25, and the centres (160, 52) and (50, 310.5) lie
// (-110, 258.5) apart.
TEST(DisplayPasswordTransformTest, ScalesToTheTargetHeightAndMovesCentreOntoCentre) {
    struct Case {
        platform::CGRect to, from;
        platform::CGAffineTransform expected;
    } cases[] = {
        // Same rectangle: identity.
        {CGRectMake(10, 10, 100, 20), CGRectMake(10, 10, 100, 20), {1, 0, 0, 1, 0, 0}},
        // Twice as high, centre moved by (50, 100).
        {CGRectMake(0, 100, 200, 40), CGRectMake(0, 10, 100, 20), {2, 0, 0, 2, 50, 100}},
        // Shrinking a large label onto a small one: width plays no part.
        {CGRectMake(20, 300, 60, 21), CGRectMake(10, 10, 300, 84), {0.25, 0, 0, 0.25, -110, 258.5}},
        // A source without height gives no scale, never an infinite one.
        {CGRectMake(0, 0, 50, 20), CGRectMake(0, 0, 50, 0), {1, 0, 0, 1, 0, 10}},
    };
    for (const auto& c : cases) {
        // The target comes first and the source second; swapping them would invert both scale and
        // shift.
        const auto t = DisplayPasswordViewController::translatedAndScaledTransformUsingViewRect(c.to, c.from);
        EXPECT_DOUBLE_EQ(t.a, c.expected.a);
        // The zoom neither rotates nor skews, so both mixed terms stay zero whatever the
        // rectangles.
        EXPECT_DOUBLE_EQ(t.b, 0);
        EXPECT_DOUBLE_EQ(t.c, 0);
        EXPECT_DOUBLE_EQ(t.d, c.expected.d);
        EXPECT_DOUBLE_EQ(t.tx, c.expected.tx);
        EXPECT_DOUBLE_EQ(t.ty, c.expected.ty);
    }
}

class DisplayPasswordViewControllerTest : public UIKitTestCase {
protected:
    // A screen with a wide label holding a short text, presenting the display.
    std::shared_ptr<DisplayPasswordViewController> display(const std::string& text) {
        root = std::make_shared<platform::UIViewController>();
        showInWindow(root);
        // At 280 points the label is far wider than a short text, so a rectangle that hugs the
        // text can be told from the label's own frame.
        label = std::make_shared<platform::UILabel>(CGRectMake(20, 100, 280, 21));
        label->setText(text);
        root->view()->addSubview(label);
        // The storyboard is looked up by name on the next lines, so it has to be registered first.
        DisplayPasswordViewController::registerStoryboard();
        auto screen = std::dynamic_pointer_cast<DisplayPasswordViewController>(
            platform::UIStoryboard::storyboardWithName(util::kLargeTypeStoryboard)
                ->instantiateInitialViewController());
        // The text, the label and the views are handed over before the presentation, because the
        // opening zoom starts from them.
        screen->setTextToDisplay(text);
        screen->setOriginalLabel(label);
        screen->setFromView(root->view());
        screen->setSourceView(root->view());
        root->presentViewController(screen, false);
        // Gives the opening time to finish; the tests read its end state.
        settle(1);
        return screen;
    }
    std::shared_ptr<platform::UIViewController> root;
    std::shared_ptr<platform::UILabel> label;
};

TEST_F(DisplayPasswordViewControllerTest, GrowsFromARectangleAsWideAsTheTextAndClosesAtOnceAfterItsZoomOut) {
    auto screen = display("abc");
    EXPECT_EQ(screen->label()->text(), "abc");
    EXPECT_EQ(screen->label()->font().pointSize, DisplayPasswordViewController::kPhoneFontSize);
    EXPECT_EQ(screen->label()->alpha(), 1);
    EXPECT_EQ(screen->imageView()->alpha(), 1);
    EXPECT_EQ(screen->fakeOriginalLabel()->alpha(), 0);
    EXPECT_EQ(screen->fakeOriginalLabel()->numberOfLines(), 0);
    EXPECT_EQ(screen->fakeOriginalLabel()->lineBreakMode(), platform::NSLineBreakMode::ByCharWrapping);
    // The corner is the original label's own, (20, 100), as that label sits directly in the root
    // view; the width alone is narrowed to the text.
    EXPECT_EQ(screen->originRect().origin.x, 20);
    EXPECT_EQ(screen->originRect().origin.y, 100);
    EXPECT_GT(screen->originRect().size.width, 0);
    EXPECT_LT(screen->originRect().size.width, 280) << "the rectangle hugs the text, not the label";

    screen->buttonPressed();
    settle(1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(DisplayPasswordViewControllerTest, TakesTheTabletFontOnATablet) {
    // The font is chosen while the display opens, so the device has to be a tablet before that.
    useTablet();
    auto screen = display("abc");
    EXPECT_EQ(screen->label()->font().pointSize, DisplayPasswordViewController::kTabletFontSize);
}

}  // namespace
}  // namespace kestrin::test
