// The interface after a presentation or a dismissal: it follows a device held
// sideways once the root lets it turn, and when the root no longer allows the
// orientation it shows, it turns to the root's preferred orientation for
// presentation (or the first one the root allows).

#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;

// A root that lets the interface turn only while it presents a screen, as the
// door does for the document viewer on a phone.
class RootScreen : public UIViewController {
public:
    // The orientations allowed while nothing is presented.
    UIInterfaceOrientationMask alone = UIInterfaceOrientationMaskPortrait;
    UIInterfaceOrientation preferred = UIInterfaceOrientation::Portrait;
    // The answer depends on whether a screen is presented at the moment of asking, so an answer
    // taken before a presentation no longer holds during it or after the dismissal.
    UIInterfaceOrientationMask supportedInterfaceOrientations() override {
        return presentedViewController() ? UIInterfaceOrientationMaskAll : alone;
    }
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() override { return preferred; }
};

class UIDeviceInterfaceOrientationTest : public UIKitTestCase {
protected:
    void TearDown() override {
        // Both settings live in shared objects and would leak into later tests. The interface is
        // set last, so it ends upright whatever turning the device did to it.
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::Portrait);
        UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientation::Portrait);
        UIKitTestCase::TearDown();
    }
    UIInterfaceOrientation interface() { return UIApplication::sharedApplication()->statusBarOrientation(); }
};

TEST_F(UIDeviceInterfaceOrientationTest, PresentingAndDismissingTurnTheInterfaceAsTheRootNowAllows) {
    using O = UIInterfaceOrientation;
    using D = UIDeviceOrientation;
    // The device position and the two root settings are the input. The last three fields are the
    // interface expected before, during and after the presentation.
    struct Case {
        const char* name;
        D device;
        UIInterfaceOrientationMask alone;
        O preferred;
        O before;
        O whilePresenting;
        O afterDismissal;
    };
    // The fourth row shows the fallback. The device at LandscapeLeft asks for an interface at
    // LandscapeRight, which the root refuses, so it starts in LandscapeLeft. Presenting allows
    // everything and it turns to LandscapeRight. After the dismissal that is refused again, and so
    // is the preferred Portrait, which leaves LandscapeLeft as the first allowed.
    const Case cases[] = {
        {"held sideways: turns with the screen, back upright after it", D::LandscapeLeft,
         UIInterfaceOrientationMaskPortrait, O::Portrait, O::Portrait, O::LandscapeRight, O::Portrait},
        {"the other side", D::LandscapeRight, UIInterfaceOrientationMaskPortrait, O::Portrait, O::Portrait,
         O::LandscapeLeft, O::Portrait},
        {"a preferred orientation the root allows wins", D::LandscapeLeft,
         UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown, O::PortraitUpsideDown,
         O::Portrait, O::LandscapeRight, O::PortraitUpsideDown},
        {"a preferred orientation the root refuses gives the first allowed", D::LandscapeLeft,
         UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskPortraitUpsideDown, O::Portrait,
         O::LandscapeLeft, O::LandscapeRight, O::LandscapeLeft},
        {"an orientation still allowed stays", D::LandscapeLeft, UIInterfaceOrientationMaskAllButUpsideDown,
         O::Portrait, O::LandscapeRight, O::LandscapeRight, O::LandscapeRight},
        {"held upright nothing turns", D::Portrait, UIInterfaceOrientationMaskPortrait, O::Portrait, O::Portrait,
         O::Portrait, O::Portrait},
        {"lying flat keeps the interface", D::FaceUp, UIInterfaceOrientationMaskPortrait, O::Portrait, O::Portrait,
         O::Portrait, O::Portrait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<RootScreen>();
        root->alone = c.alone;
        root->preferred = c.preferred;
        auto window = showInWindow(root);
        // The device turns only after the root is on screen, so it is this root's mask that
        // decides the first expectation.
        UIDevice::currentDevice()->setOrientation(c.device);
        settle();
        EXPECT_EQ(interface(), c.before) << "before anything is presented";

        root->presentViewController(std::make_shared<UIViewController>(), false);
        settle();
        EXPECT_EQ(interface(), c.whilePresenting);
        root->dismissViewControllerAnimated(false);
        settle();
        EXPECT_EQ(interface(), c.afterDismissal);

        // The old root leaves the screen before the device is turned back.
        window->setHidden(true);
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::Portrait);
        // Turning the device upright need not bring the interface along, as some roots in the
        // table refuse Portrait. Setting it directly gives the next row the same start.
        UIApplication::sharedApplication()->setStatusBarOrientation(O::Portrait);
    }
}

}  // namespace
}  // namespace kestrin::test
