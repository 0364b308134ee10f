// The forced rotation: the device is turned to the orientation of the same
// number, and the interface follows where the root screen lets it.

#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/common/DeviceRotation.h"

namespace kestrin::test {
namespace {

using namespace platform;

// A root screen whose two answers about rotation can be changed between cases; by default it lets
// the interface turn every way.
class RootScreen : public UIViewController {
public:
    bool turns = true;
    UIInterfaceOrientationMask allowed = UIInterfaceOrientationMaskAll;
    bool shouldAutorotate() override { return turns; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() override { return allowed; }
};

class DeviceRotationTest : public UIKitTestCase {
protected:
    // The current device is shared between tests, so it is turned upright again before the base
    // fixture finishes.
    void TearDown() override {
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::Portrait);
        UIKitTestCase::TearDown();
    }
    // The status bar's orientation stands for that of the interface, which can differ from the
    // device's.
    UIInterfaceOrientation interface() { return UIApplication::sharedApplication()->statusBarOrientation(); }
};

TEST_F(DeviceRotationTest, TheInterfaceTurnsWhereTheRootScreenLetsIt) {
    auto root = std::make_shared<RootScreen>();
    auto window = showInWindow(root);
    struct Case {
        const char* name;
        bool turns;
        UIInterfaceOrientationMask allowed;
        UIInterfaceOrientation asked;
        UIDeviceOrientation device;
        UIInterfaceOrientation shown;
    };
    using O = UIInterfaceOrientation;
    using D = UIDeviceOrientation;
    // The cases run in order on one device and screen, so each starts where the last ended:
    // "unknown" expects portrait because the case before left it there. Landscape names are
    // mirrored, since an interface in LandscapeRight belongs to a device in LandscapeLeft.
    const Case cases[] = {
        {"landscape right", true, UIInterfaceOrientationMaskAll, O::LandscapeRight, D::LandscapeLeft, O::LandscapeRight},
        {"upside down", true, UIInterfaceOrientationMaskAll, O::PortraitUpsideDown, D::PortraitUpsideDown,
         O::PortraitUpsideDown},
        {"landscape left", true, UIInterfaceOrientationMaskAll, O::LandscapeLeft, D::LandscapeRight, O::LandscapeLeft},
        {"portrait", true, UIInterfaceOrientationMaskAll, O::Portrait, D::Portrait, O::Portrait},
        {"unknown changes nothing", true, UIInterfaceOrientationMaskAll, O::Unknown, D::Portrait, O::Portrait},
        {"a screen that does not turn", false, UIInterfaceOrientationMaskAll, O::LandscapeRight, D::LandscapeLeft,
         O::Portrait},
        {"back upright", true, UIInterfaceOrientationMaskAll, O::Portrait, D::Portrait, O::Portrait},
        {"a portrait-only screen", true, UIInterfaceOrientationMaskPortrait, O::LandscapeLeft, D::LandscapeRight,
         O::Portrait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both answers must be set before the rotation, which is when the screen is consulted.
        root->turns = c.turns;
        root->allowed = c.allowed;
        DeviceRotation::rotateDeviceToInterfaceOrientation(c.asked);
        // The device turns even if the screen refuses: in the case that does not turn, it ends in
        // LandscapeLeft while the interface stays in portrait.
        EXPECT_EQ(UIDevice::currentDevice()->orientation(), c.device);
        EXPECT_EQ(interface(), c.shown);
    }
}

}  // namespace
}  // namespace kestrin::test
