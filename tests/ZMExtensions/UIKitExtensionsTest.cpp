/*
 * Checks the helpers for storyboards, the window, table backgrounds and buttons against live
 * platform objects. Scenes are registered with small factories, controllers are shown in a window
 * from the fixture, and button events are sent by hand, with each handler writing its name to a
 * list. Results are often compared by pointer, because the tests ask which object was answered or
 * kept and not merely whether one exists.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/UIButton+Extensions.h"
#include "ZMExtensions/UIStoryboard+Extensions.h"
#include "ZMExtensions/UITableViewController+Extensions.h"
#include "ZMExtensions/UIWindow+Extensions.h"
#include "ZMUITestCase.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewController.h"

namespace {

using platform::UIViewController;

// It adds nothing but its type, which lets a dynamic cast tell the initial scene's controller from
// a plain one.
class Marked : public UIViewController {};

class UIKitExtensionsTest : public zm::test::ZMUITestCase {};

TEST_F(UIKitExtensionsTest, StoryboardLookupsMakeNewControllers) {
    // The final true makes this the initial scene, the one answered by firstController and by
    // controller without an identifier. The second scene is registered without it and is reached
    // by its identifier.
    platform::UIStoryboard::registerScene(
        "Backup", "Initial", [](platform::UIStoryboard&) { return std::make_shared<Marked>(); }, true);
    platform::UIStoryboard::registerScene("Backup", "PDFEnterPassword",
                                          [](platform::UIStoryboard&) { return std::make_shared<UIViewController>(); });
    auto first = zm::firstController("Backup");
    auto initial = zm::controller("Backup");
    ASSERT_TRUE(std::dynamic_pointer_cast<Marked>(first));
    ASSERT_TRUE(std::dynamic_pointer_cast<Marked>(initial));
    // Lookups run the factory again, so two of them for the same scene must give different
    // objects. A cached controller would fail here.
    EXPECT_NE(first, initial);
    auto a = zm::controller("Backup", std::string("PDFEnterPassword"));
    auto b = zm::controller("Backup", std::string("PDFEnterPassword"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(std::dynamic_pointer_cast<Marked>(a));
    EXPECT_NE(a, b);
    // Missing storyboards and scenes answer nothing rather than failing.
    EXPECT_FALSE(zm::firstController("Nowhere"));
    EXPECT_FALSE(zm::controller("Backup", std::string("Missing")));
}

TEST_F(UIKitExtensionsTest, TopViewControllerFollowsPresentationOnly) {
    // This has to come before showInWindow, while there is no key window to start from.
    EXPECT_FALSE(zm::topViewController());  // no key window

    auto root = std::make_shared<UIViewController>();
    auto window = showInWindow(root);
    EXPECT_EQ(zm::topViewController(), root);

    auto a = std::make_shared<UIViewController>();
    auto b = std::make_shared<UIViewController>();
    // The chain grows from root to a to b, and the innermost presented controller is the top one.
    // After b dismisses itself the answer falls back to a. Each transition is settled before the
    // next step, so the checks do not look at one still under way.
    root->presentViewController(a, false);
    settle();
    a->presentViewController(b, false);
    settle();
    EXPECT_EQ(zm::topViewController(), b);
    b->dismissViewControllerAnimated(false);
    settle();
    EXPECT_EQ(zm::topViewController(), a);

    auto child = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<platform::UINavigationController>(child);
    // The navigation controller itself is the answer, not the child it contains: containment is
    // not followed, only presentation. Replacing the root also takes a out of the answer.
    window->setRootViewController(navigation);
    EXPECT_EQ(zm::topViewController(), navigation);
}

TEST_F(UIKitExtensionsTest, BackgroundImageReplacesTheBackgroundBelowTheCells) {
    auto controller = std::make_shared<platform::UITableViewController>();
    auto earlier = std::make_shared<platform::UIView>();
    controller->tableView()->setBackgroundView(earlier);
    // A null image changes nothing, so the background view set earlier must still be the same
    // object.
    zm::setBackgroundImage(*controller, nullptr);
    EXPECT_EQ(controller->tableView()->backgroundView(), earlier);

    auto image = platform::UIImage::imageWithSize({10, 10});
    // A real image replaces the earlier view with an image view that is stretched over the bounds
    // of the controller's view.
    zm::setBackgroundImage(*controller, image);
    auto background = std::dynamic_pointer_cast<platform::UIImageView>(controller->tableView()->backgroundView());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->image(), image);
    EXPECT_EQ(background->contentMode(), platform::UIViewContentMode::ScaleToFill);
    EXPECT_EQ(background->frame(), controller->view()->bounds());
    // Layers have a zPosition of 0 by default, so -1 places the background beneath its siblings
    // whatever their order.
    EXPECT_DOUBLE_EQ(background->layer()->zPosition, -1.0);
}

TEST_F(UIKitExtensionsTest, SetTargetLeavesOneTouchUpInsideActionPerTarget) {
    // The target is a plain shared integer, since it serves merely to identify whose actions are
    // replaced.
    auto button = std::make_shared<platform::UIButton>();
    auto target = std::make_shared<int>(0);
    std::vector<std::string> calls;
    // This action belongs to the same target but to another event. It must survive the calls
    // below, which shows that the replacement is limited to touch-up-inside.
    button->addTarget(target, "down:", [&](platform::UIControl&) { calls.push_back("down"); },
                      platform::UIControlEventTouchDown);
    zm::setTarget(*button, target, "first:", [&](platform::UIControl&) { calls.push_back("first"); });
    // The second call removes the first action of this target before its own counts, so one touch
    // runs one handler. Without that removal the list would hold both "first" and "second".
    zm::setTarget(*button, target, "second:", [&](platform::UIControl&) { calls.push_back("second"); });
    button->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
    button->sendActionsForControlEvents(platform::UIControlEventTouchDown);
    // The list has not been cleared since the previous event, so "second" still stands before
    // "down".
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "down"}));

    // Without a target every target's touch-up-inside action goes.
    zm::setTarget(*button, {}, "any:", [&](platform::UIControl&) { calls.push_back("any"); });
    // Emptying the list keeps the earlier entries out of the last comparison.
    calls.clear();
    button->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(calls, std::vector<std::string>{"any"});
}

}  // namespace
