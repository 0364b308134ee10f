// How the door lets the interface turn: a phone stays upright behind the
// closed door and comes back upright when it closes; the document viewer,
// a Plus-size phone and a tablet turn freely once it is open.

#include <gtest/gtest.h>

#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "tests/shell/DoorAppFixture.h"
#include "tests/support/TestDevice.h"
#include "ui/viewer/CustomQuickLookController.h"

namespace kestrin::test {
namespace {

using platform::UIInterfaceOrientation;
using platform::UIInterfaceOrientationMask;

constexpr UIInterfaceOrientationMask kUpright =
    platform::UIInterfaceOrientationMaskPortrait | platform::UIInterfaceOrientationMaskPortraitUpsideDown;

class DoorRotationTest : public DoorAppTest {
protected:
    void TearDown() override {
        // The device is one for the process: upright again for the next test.
        platform::UIDevice::currentDevice()->setOrientation(platform::UIDeviceOrientation::Portrait);
        DoorAppTest::TearDown();
    }
    void usePlusPhone() {
        auto profile = platform::DeviceProfile::current();
        profile.machine = "iPhone7,1";
        platform::DeviceProfile::setCurrent(profile);
    }
    // The document viewer presented over the open door, in its navigation controller.
    void presentViewer() {
        auto board = platform::UIStoryboard::storyboardWithName(CustomQuickLookController::kStoryboardName);
        ASSERT_TRUE(board);
        auto navigation = board->instantiateInitialViewController();
        ASSERT_TRUE(navigation);
        door->presentViewController(navigation, false);
        settle(1);
    }
    // Behind the closed door upright only, without turning; open, `open`,
    // except that the document viewer on top turns freely; presentations
    // start upright.
    void expectPhoneRules(UIInterfaceOrientationMask open) {
        EXPECT_EQ(door->supportedInterfaceOrientations(), kUpright);
        EXPECT_FALSE(door->shouldAutorotate());
        EXPECT_EQ(door->preferredInterfaceOrientationForPresentation(), UIInterfaceOrientation::Portrait);
        unlock();
        EXPECT_EQ(door->supportedInterfaceOrientations(), open);
        EXPECT_TRUE(door->shouldAutorotate());
        presentViewer();
        EXPECT_EQ(door->supportedInterfaceOrientations(), platform::UIInterfaceOrientationMaskAll);
        door->dismissViewControllerAnimated(false);
        settle(1);
        EXPECT_EQ(door->supportedInterfaceOrientations(), open);
        EXPECT_EQ(door->preferredInterfaceOrientationForPresentation(), UIInterfaceOrientation::Portrait);
    }
    UIInterfaceOrientation interface() {
        return platform::UIApplication::sharedApplication()->statusBarOrientation();
    }
};

TEST_F(DoorRotationTest, APhoneStaysUprightBehindTheDoorAndTurnsOnlyForTheViewer) {
    launch();
    expectPhoneRules(platform::UIInterfaceOrientationMaskPortrait);
}

TEST_F(DoorRotationTest, APlusSizePhoneTurnsFreelyOnceTheDoorIsOpen) {
    usePlusPhone();
    launch();
    expectPhoneRules(platform::UIInterfaceOrientationMaskAll);
}

TEST_F(DoorRotationTest, ATabletTurnsFreelyAndPresentsInItsCurrentOrientation) {
    useTablet();
    launch();
    EXPECT_EQ(door->supportedInterfaceOrientations(), platform::UIInterfaceOrientationMaskAll);
    EXPECT_TRUE(door->shouldAutorotate());
    platform::UIDevice::currentDevice()->setOrientation(platform::UIDeviceOrientation::LandscapeLeft);
    settle(1);
    EXPECT_EQ(interface(), UIInterfaceOrientation::LandscapeRight) << "the closed door turns on a tablet";
    EXPECT_EQ(door->preferredInterfaceOrientationForPresentation(), UIInterfaceOrientation::LandscapeRight);
    unlock();
    EXPECT_EQ(door->supportedInterfaceOrientations(), platform::UIInterfaceOrientationMaskAll);
}

// A phone held sideways: the viewer turns the interface with it, and closing
// the viewer brings the interface back to the door's preferred orientation,
// upright, though the device is still sideways.
TEST_F(DoorRotationTest, ClosingTheViewerTurnsAPhoneBackToTheDoorsPreferredOrientation) {
    launch();
    unlock();
    auto device = platform::UIDevice::currentDevice();
    device->setOrientation(platform::UIDeviceOrientation::LandscapeLeft);
    settle(1);
    EXPECT_EQ(interface(), UIInterfaceOrientation::Portrait) << "the open door alone stays upright";
    presentViewer();
    EXPECT_EQ(interface(), UIInterfaceOrientation::LandscapeRight) << "the viewer turns with the device";
    door->dismissViewControllerAnimated(false);
    settle(1);
    EXPECT_EQ(interface(), UIInterfaceOrientation::Portrait);
    EXPECT_EQ(device->orientation(), platform::UIDeviceOrientation::LandscapeLeft);
}

// The viewer turned the phone to landscape; locking turns the device back
// upright, and behind the closed door it stays upright.
TEST_F(DoorRotationTest, LockingAPhoneTurnsItBackUpright) {
    launch();
    unlock();
    presentViewer();
    auto device = platform::UIDevice::currentDevice();
    device->setOrientation(platform::UIDeviceOrientation::LandscapeLeft);
    settle(1);
    ASSERT_EQ(interface(), UIInterfaceOrientation::LandscapeRight);

    platform::NSNotificationCenter::defaultCenter().postNotificationName(kForceLockDoorNotification);
    settle(1);
    EXPECT_TRUE(door->isLocked());
    EXPECT_EQ(device->orientation(), platform::UIDeviceOrientation::Portrait);
    EXPECT_EQ(interface(), UIInterfaceOrientation::Portrait);

    device->setOrientation(platform::UIDeviceOrientation::LandscapeRight);
    settle(1);
    EXPECT_EQ(interface(), UIInterfaceOrientation::Portrait) << "a closed door on a phone never turns";
}

}  // namespace
}  // namespace kestrin::test
