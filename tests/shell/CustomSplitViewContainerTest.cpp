// The container that embeds a split view whose master, the category list,
// only ever shows over the item container: what the embed segue sets up, the
// display mode the split view's button switches to, and what a change of
// traits puts back.
#include "shell/CustomSplitViewContainer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIVisualEffectView.h"
#include "shell/AppDelegateIOS.h"
#include "shell/MainInterfaceFactory.h"
#include "tests/shell/DoorAppFixture.h"
#include "ui/browse/CategoryListViewController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/StoryboardNames.h"

namespace kestrin::test {
namespace {

using Mode = platform::UISplitViewControllerDisplayMode;

// The unlocked app on a tablet, and a container whose split view holds the
// category list and the item container, each in its navigation controller,
// as the storyboard makes them.
class CustomSplitViewContainerTest : public DoorAppTest {
protected:
    void embed() {
        useTablet();
        launch();
        unlock();
        auto board = platform::UIStoryboard::storyboardWithName(kMainStoryboard);
        ASSERT_TRUE(board);
        list = std::dynamic_pointer_cast<CategoryListViewController>(
            board->instantiateViewControllerWithIdentifier(CategoryListViewController::kStoryboardIdentifier));
        items = std::dynamic_pointer_cast<MultipleItemViewController>(
            board->instantiateViewControllerWithIdentifier(MultipleItemViewController::kStoryboardIdentifier));
        ASSERT_TRUE(list && items);
        split = std::make_shared<platform::UISplitViewController>();
        split->setViewControllers({std::make_shared<platform::UINavigationController>(list),
                                   std::make_shared<platform::UINavigationController>(items)});
        container = std::make_shared<CustomSplitViewContainer>();
        container->view();
        platform::UIStoryboardSegue segue("embed", container, split);
        container->prepareForSegue(segue, platform::UISender{});
    }

    std::shared_ptr<CategoryListViewController> list;
    std::shared_ptr<MultipleItemViewController> items;
    std::shared_ptr<platform::UISplitViewController> split;
    std::shared_ptr<CustomSplitViewContainer> container;
};

TEST_F(CustomSplitViewContainerTest, TheEmbedSegueHidesTheMasterAndLinksTheColumns) {
    ASSERT_NO_FATAL_FAILURE(embed());
    EXPECT_TRUE(container->definesPresentationContext());
    EXPECT_TRUE(container->extendedLayoutIncludesOpaqueBars());

    EXPECT_EQ(container->embeddedSplitViewController(), split);
    EXPECT_EQ(container->masterViewController(), list);
    EXPECT_EQ(split->preferredDisplayMode(), Mode::PrimaryHidden);
    EXPECT_DOUBLE_EQ(split->minimumPrimaryColumnWidth, 260.0);
    EXPECT_TRUE(split->presentsWithGesture);
    EXPECT_EQ(split->delegate(), container);
    // Laid out as on a wide screen, whatever the device's own traits.
    const auto traits = container->overrideTraitCollectionForChildViewController(split);
    ASSERT_TRUE(traits);
    EXPECT_EQ(traits->horizontalSizeClass, platform::UIUserInterfaceSizeClass::Regular);
    // The item container opens the master with the split view's button and knows it as its root.
    EXPECT_EQ(items->navigationItem()->leftBarButtonItem(), split->displayModeButtonItem());
    EXPECT_EQ(items->splitRootController(), list);
    // The split view shows a controller itself.
    EXPECT_FALSE(split->delegate()->splitViewControllerShowViewControllerSender(
        *split, std::make_shared<platform::UIViewController>(), platform::UISender{}));
}

TEST_F(CustomSplitViewContainerTest, TheButtonTogglesTheMasterOverTheDetailNeverBesideIt) {
    CustomSplitViewContainer container;
    platform::UISplitViewController split;
    struct Case {
        Mode current;
        Mode target;
    };
    const Case cases[] = {
        {Mode::AllVisible, Mode::PrimaryHidden},
        {Mode::PrimaryHidden, Mode::PrimaryOverlay},
        {Mode::PrimaryOverlay, Mode::PrimaryHidden},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.current));
        split.setPreferredDisplayMode(c.current);
        ASSERT_EQ(split.displayMode(), c.current);
        EXPECT_EQ(container.targetDisplayModeForActionInSplitViewController(split), c.target);
    }
}

TEST_F(CustomSplitViewContainerTest, ATraitChangeHidesTheMasterAgainAndShowsItAsAnOverlay) {
    ASSERT_NO_FATAL_FAILURE(embed());
    list->view();
    settle(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::UIVisualEffectView>(list->tableView()->backgroundView()));
    split->setPreferredDisplayMode(Mode::AllVisible);
    container->traitCollectionDidChange(platform::UITraitCollection{});
    EXPECT_EQ(split->preferredDisplayMode(), Mode::PrimaryHidden);
    // The list drawn for an overlay: its table over a blur.
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIVisualEffectView>(list->tableView()->backgroundView()));
}

}  // namespace
}  // namespace kestrin::test
