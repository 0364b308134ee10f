// The picture grid: columns from the button width, rows and content height,
// the tapped picture reported, and square buttons without a usable picture.

#include "ui/edit/IconSelector.h"

#include <gtest/gtest.h>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/edit/IconSelectorDelegate.h"

namespace kestrin::test {
namespace {

class RecordingIconDelegate : public IconSelectorDelegate {
public:
    // The name is read during the call, so the selector must have stored the choice before it
    // reports it.
    void iconViewFinishedSelecting(IconSelector& selector) override { chosen.push_back(selector.selectedIconName()); }
    std::vector<std::string> chosen;
};

TEST(IconSelectorGridTest, ColumnsAndButtonSizeFollowTheWidth) {
    struct Case {
        double viewWidth;
        float buttonWidth;
        // A button width of 0 gives three columns. Otherwise the count goes one past what fits
        // whole: 320 / 106 is a little over 3 and gives 4, and the exact 320 / 320 gives 2. A view
        // of width 0 still gets one column, which keeps the division by the count valid.
        long columns;
        // One point is left between columns, so n columns share the width less n - 1: four columns
        // in 320 are (320 - 3) / 4 = 79.25 wide.
        double width;
    } cases[] = {
        {320, 0, 3, (320.0 - 2) / 3},
        {320, 106, 4, 79.25},
        {320, 320, 2, 159.5},
        {0, 106, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttonWidth);
        EXPECT_EQ(IconSelector::numberOfItemsForWidth(c.viewWidth, c.buttonWidth), c.columns);
        EXPECT_DOUBLE_EQ(IconSelector::adjustedButtonWidthForWidth(c.viewWidth, c.columns), c.width);
    }
    // Without a picture, or with one of width 0, buttons are square.
    EXPECT_DOUBLE_EQ(IconSelector::buttonHeightForWidth(50, nullptr), 50);
    // The height comes from the picture's proportions, and a width of 0 would be the divisor.
    EXPECT_DOUBLE_EQ(IconSelector::buttonHeightForWidth(50, platform::UIImage::imageWithSize({0, 30})), 50);
    // 50 * 60 / 100 = 30.
    EXPECT_DOUBLE_EQ(IconSelector::buttonHeightForWidth(50, platform::UIImage::imageWithSize({100, 60})), 30);
}

class IconSelectorTest : public UIKitTestCase {
protected:
    std::shared_ptr<IconSelector> show(size_t count, std::shared_ptr<platform::UIImage> image) {
        auto selector = std::make_shared<IconSelector>();
        // Names count from 1 while the buttons count from 0, so the button at index 4 carries
        // "picture-5".
        for (size_t i = 0; i < count; ++i) selector->addImage(image, "picture-" + std::to_string(i + 1));
        delegate = std::make_shared<RecordingIconDelegate>();
        selector->setDelegate(delegate);
        showInWindow(selector);
        settle();
        return selector;
    }
    std::shared_ptr<RecordingIconDelegate> delegate;
};

TEST_F(IconSelectorTest, SevenPicturesInThreeColumnsMakeThreeRowsAndATapReportsItsPicture) {
    auto selector = show(7, platform::UIImage::imageWithSize({100, 50}));
    ASSERT_EQ(selector->buttons().size(), 7u);
    EXPECT_EQ(selector->numberOfCol(), 3);
    const double w = selector->adjustedButtonWidth();
    const double h = w / 2;
    // Seven pictures in three columns fill rows of 3, 3 and 1. Each row counts its height plus one
    // point, the last row included.
    EXPECT_DOUBLE_EQ(selector->scrollView()->contentSize().height, 3 * (h + 1));
    // The fifth button sits in the second row, middle column.
    EXPECT_DOUBLE_EQ(selector->buttons()[4]->frame().origin.x, w + 1);
    EXPECT_DOUBLE_EQ(selector->buttons()[4]->frame().origin.y, h + 1);
    selector->buttons()[4]->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(delegate->chosen, std::vector<std::string>{"picture-5"});
    EXPECT_EQ(selector->selectedIconName(), "picture-5");
    // Cancelling drops the choice that the tap stored.
    selector->cancel();
    EXPECT_FALSE(selector->selectedIcon());
}

TEST_F(IconSelectorTest, AnEmptyGridOrPicturesWithoutWidthDoNotBreakTheLayout) {
    // With a count of 0 the null picture is never added, so this is a grid without a single
    // button.
    auto empty = show(0, nullptr);
    EXPECT_TRUE(empty->buttons().empty());
    EXPECT_EQ(empty->scrollView()->contentSize().height, 0);
    auto flat = show(2, platform::UIImage::imageWithSize({0, 40}));
    ASSERT_EQ(flat->buttons().size(), 2u);
    EXPECT_DOUBLE_EQ(flat->buttons()[0]->frame().size.height, flat->buttons()[0]->frame().size.width);
}

// Pushed on a navigation stack, the grid's first row starts below the bar,
// and its last row can be scrolled into the room left.
TEST_F(IconSelectorTest, TheFirstRowStartsBelowTheNavigationBar) {
    auto selector = std::make_shared<IconSelector>();
    for (size_t i = 0; i < 12; ++i) selector->addImage(platform::UIImage::imageWithSize({60, 60}), std::to_string(i));
    auto navigation = std::make_shared<platform::UINavigationController>(selector);
    showInWindow(navigation);
    settle();
    const double bar = selector->topLayoutGuide()->length();
    // With a bar of length 0 the checks below would hold even for a grid that ignores the bar.
    ASSERT_GT(bar, 0);
    // Button frames are in the scroll view's coordinates, so the first one is converted to the
    // screen's view before it is compared with the bar.
    const auto grid = selector->scrollView()->convertRectToView(selector->buttons().front()->frame(),
                                                                selector->view().get());
    EXPECT_GE(grid.origin.y, bar);
    EXPECT_DOUBLE_EQ(selector->scrollView()->frame().origin.y, bar);
    // The scroll view itself is shortened by the bar. If it were only moved down, its lower end
    // would lie outside the screen and the last row could not be scrolled fully into sight.
    EXPECT_DOUBLE_EQ(selector->scrollView()->frame().size.height, selector->view()->bounds().size.height - bar);
}

}  // namespace
}  // namespace kestrin::test
