/*
 * Checks that a navigation controller, once shown, is its own delegate and gives the screens it
 * displays a back item titled with one space. The first test shows the controller in a window,
 * pushes and pops without animation, and lets pending work settle before it looks at the items.
 * The other two put another delegate in its place or never show it, and then expect no back item.
 */
#include "ZMExtensions/ZMNoBackButtonTitleNavigationController.h"

#include <memory>

#include <gtest/gtest.h>

#include "ZMUITestCase.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"

namespace {

using platform::UIViewController;
using zm::ZMNoBackButtonTitleNavigationController;

class ZMNoBackButtonTitleNavigationControllerTest : public zm::test::ZMUITestCase {};

// The title must be exactly one space, so an empty title fails. A missing item also gives false,
// because the null check comes first.
bool hasBlankBackItem(const std::shared_ptr<UIViewController>& controller) {
    const auto& item = controller->navigationItem()->backBarButtonItem();
    return item && item->title() == " " && item->style() == platform::UIBarButtonItemStyle::Plain &&
           !item->hasAction();
}

TEST_F(ZMNoBackButtonTitleNavigationControllerTest, EveryShownScreenGetsABlankBackItem) {
    auto root = std::make_shared<UIViewController>();
    root->setTitle(std::string("A long title"));
    auto navigation = std::make_shared<ZMNoBackButtonTitleNavigationController>(root);
    showInWindow(navigation);
    EXPECT_EQ(navigation->delegate().get(), static_cast<platform::UINavigationControllerDelegate*>(navigation.get()));
    // The root too, so that the first pushed screen shows only the arrow.
    EXPECT_TRUE(hasBlankBackItem(root));

    auto pushed = std::make_shared<UIViewController>();
    // The pushed screen brings its own item, so the test can tell replacing an item from filling
    // in a missing one.
    auto own = std::make_shared<platform::UIBarButtonItem>(std::string("Mine"), platform::UIBarButtonItemStyle::Done);
    pushed->navigationItem()->setBackBarButtonItem(own);
    navigation->pushViewController(pushed, false);
    settle();
    EXPECT_TRUE(hasBlankBackItem(pushed));
    EXPECT_NE(pushed->navigationItem()->backBarButtonItem(), own);

    // Shown again after a pop: a new item once more.
    const auto before = root->navigationItem()->backBarButtonItem();
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(hasBlankBackItem(root));
    // The copy in before keeps the old item alive, so a new item cannot reuse its address and pass
    // for the old one.
    EXPECT_NE(root->navigationItem()->backBarButtonItem(), before);
}

TEST_F(ZMNoBackButtonTitleNavigationControllerTest, AnotherDelegateStopsTheBlankTitles) {
    // Overrides nothing, so it leaves back items alone.
    struct Other : platform::UINavigationControllerDelegate {};
    auto root = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<ZMNoBackButtonTitleNavigationController>(root);
    showInWindow(navigation);
    auto other = std::make_shared<Other>();
    navigation->setDelegate(other);
    auto pushed = std::make_shared<UIViewController>();
    navigation->pushViewController(pushed, false);
    EXPECT_FALSE(pushed->navigationItem()->backBarButtonItem());
}

// There is no showInWindow() here, so the controller has no delegate yet and the push leaves the
// new screen's back item unset.
TEST_F(ZMNoBackButtonTitleNavigationControllerTest, BeforeItsViewLoadsItIsNotItsOwnDelegate) {
    auto navigation = std::make_shared<ZMNoBackButtonTitleNavigationController>(std::make_shared<UIViewController>());
    EXPECT_FALSE(navigation->delegate());
    auto pushed = std::make_shared<UIViewController>();
    navigation->pushViewController(pushed, false);
    EXPECT_FALSE(pushed->navigationItem()->backBarButtonItem());
}

}  // namespace
