#include "platform/uikit/UIDevice.h"

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static auto device = std::make_shared<UIDevice>();
    return device;
}

std::string UIDevice::name() const { return DeviceProfile::current().name; }
std::string UIDevice::model() const { return DeviceProfile::current().model; }
std::string UIDevice::localizedModel() const { return DeviceProfile::current().localizedModel; }
std::string UIDevice::systemVersion() const { return DeviceProfile::current().systemVersion; }

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    return DeviceProfile::current().idiom == DeviceProfile::Idiom::Pad ? UIUserInterfaceIdiom::Pad
                                                                       : UIUserInterfaceIdiom::Phone;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification, this);
    // The interface follows when the app and its root controller allow it.
    UIInterfaceOrientation target;
    UIInterfaceOrientationMask bit;
    switch (orientation) {
        case UIDeviceOrientation::Portrait:
            target = UIInterfaceOrientation::Portrait, bit = UIInterfaceOrientationMaskPortrait;
            break;
        case UIDeviceOrientation::PortraitUpsideDown:
            target = UIInterfaceOrientation::PortraitUpsideDown, bit = UIInterfaceOrientationMaskPortraitUpsideDown;
            break;
        // The interface turns the other way round from the device.
        case UIDeviceOrientation::LandscapeLeft:
            target = UIInterfaceOrientation::LandscapeRight, bit = UIInterfaceOrientationMaskLandscapeRight;
            break;
        case UIDeviceOrientation::LandscapeRight:
            target = UIInterfaceOrientation::LandscapeLeft, bit = UIInterfaceOrientationMaskLandscapeLeft;
            break;
        default:
            return;
    }
    auto app = UIApplication::sharedApplication();
    auto window = app->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    UIInterfaceOrientationMask allowed = UIInterfaceOrientationMaskAll;
    if (auto d = app->delegate()) allowed &= d->applicationSupportedInterfaceOrientationsForWindow(*app, window.get());
    if (root) {
        if (!root->shouldAutorotate()) return;
        allowed &= root->supportedInterfaceOrientations();
    }
    if (allowed & bit) app->setStatusBarOrientation(target);
}

UIUserInterfaceIdiom UI_USER_INTERFACE_IDIOM() { return UIDevice::currentDevice()->userInterfaceIdiom(); }

}  // namespace platform
