// The rotation rules the app gives every navigation controller once it has
// started: the top screen's answers, except that the system's print progress
// may always turn freely, whatever its own screen says.

#include <gtest/gtest.h>

#include "platform/uikit/UINavigationController.h"
#include "shell/UINavigationController+MyApp.h"
#include "tests/shell/DoorAppFixture.h"

namespace kestrin::test {
namespace {

using platform::UIInterfaceOrientationMask;

// A screen whose two rotation answers are plain fields, so each case can set them without a class
// of its own.
class RotatingTopScreen : public platform::UIViewController {
public:
    bool turns = true;
    UIInterfaceOrientationMask allowed = platform::UIInterfaceOrientationMaskAll;
    bool shouldAutorotate() override { return turns; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() override { return allowed; }
};

class NavigationRotationRulesTest : public DoorAppTest {};

TEST_F(NavigationRotationRulesTest, EveryNavigationControllerAnswersAsItsTopScreenExceptForThePrintProgress) {
    // The rules are in force only once the app has started, so the launch comes before any
    // navigation controller is asked.
    launch();
    struct Case {
        const char* name;
        const char* identifier;  // the screen's class name as the system tells it
        bool turns;
        UIInterfaceOrientationMask allowed;
        bool expectedTurns;
        UIInterfaceOrientationMask expectedAllowed;
    };
    // The two print cases differ only in whether the screen turns. The identifier widens the
    // allowed orientations from portrait to all in both, but leaves the answer about turning to
    // the screen: false stays false.
    const Case cases[] = {
        {"an upright screen that does not turn", "", false, platform::UIInterfaceOrientationMaskPortrait, false,
         platform::UIInterfaceOrientationMaskPortrait},
        {"a screen that turns every way", "", true, platform::UIInterfaceOrientationMaskAll, true,
         platform::UIInterfaceOrientationMaskAll},
        {"a landscape screen", "", true, platform::UIInterfaceOrientationMaskLandscape, true,
         platform::UIInterfaceOrientationMaskLandscape},
        {"the print progress turns freely", MyApp::kPrintingProgressClassName, true,
         platform::UIInterfaceOrientationMaskPortrait, true, platform::UIInterfaceOrientationMaskAll},
        {"the print progress still asks its screen whether to turn", MyApp::kPrintingProgressClassName, false,
         platform::UIInterfaceOrientationMaskPortrait, false, platform::UIInterfaceOrientationMaskAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto top = std::make_shared<RotatingTopScreen>();
        top->turns = c.turns;
        top->allowed = c.allowed;
        // The class name is matched through the restoration identifier, so this test screen passes
        // for the print progress without being one; an empty identifier matches nothing special.
        top->setRestorationIdentifier(c.identifier);
        // A screen pushed over another that refuses everything the top one allows.
        auto below = std::make_shared<RotatingTopScreen>();
        // The lower screen gives the opposite answer about turning and a mask that no case
        // expects, so a controller that asked its root and not its top would fail in each case.
        below->turns = !c.turns;
        below->allowed = platform::UIInterfaceOrientationMaskPortraitUpsideDown;
        auto navigation = std::make_shared<platform::UINavigationController>(below);
        navigation->pushViewController(top, false);
        settle();
        EXPECT_EQ(navigation->shouldAutorotate(), c.expectedTurns);
        EXPECT_EQ(navigation->supportedInterfaceOrientations(), c.expectedAllowed);
    }
    // With an empty stack there is no top screen to ask, so the answers fall back to turning
    // freely in all orientations.
    auto empty = std::make_shared<platform::UINavigationController>();
    EXPECT_TRUE(empty->shouldAutorotate()) << "no screen: nothing refuses";
    EXPECT_EQ(empty->supportedInterfaceOrientations(), platform::UIInterfaceOrientationMaskAll);
}

}  // namespace
}  // namespace kestrin::test
