// The rotation answers of navigation controllers: the base ones until the app
// installs rules of its own for every navigation controller, and the base
// ones again once the toolkit is reset.

#include <gtest/gtest.h>

#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;

class UprightScreen : public UIViewController {
public:
    bool shouldAutorotate() override { return false; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() override { return UIInterfaceOrientationMaskPortrait; }
};

class UINavigationControllerRotationTest : public UIKitTestCase {};

TEST_F(UINavigationControllerRotationTest, InstalledRulesAnswerForEveryNavigationControllerUntilReset) {
    auto navigation = std::make_shared<UINavigationController>(std::make_shared<UprightScreen>());
    const auto base = UIViewController().supportedInterfaceOrientations();
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), base);
    EXPECT_TRUE(navigation->shouldAutorotate());

    // Rules that ask the top screen, and a rule set with only one part.
    UINavigationController::setRotationRules(
        {[](UINavigationController& n) { return n.topViewController()->shouldAutorotate(); },
         [](UINavigationController& n) { return n.topViewController()->supportedInterfaceOrientations(); }});
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    EXPECT_FALSE(navigation->shouldAutorotate());
    UINavigationController::setRotationRules({{}, [](UINavigationController&) { return UIInterfaceOrientationMaskAll; }});
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAll);
    EXPECT_TRUE(navigation->shouldAutorotate()) << "an empty part keeps the base answer";

    UIKitSingletons::resetForTesting();
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), base);
}

}  // namespace
}  // namespace kestrin::test
