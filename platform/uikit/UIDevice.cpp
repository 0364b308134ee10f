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

namespace {

// The interface orientation a device orientation shows; Unknown for a device
// lying flat or unknown. The interface turns the other way round from the
// device in landscape.
UIInterfaceOrientation interfaceOrientationFor(UIDeviceOrientation orientation) {
    switch (orientation) {
        case UIDeviceOrientation::Portrait: return UIInterfaceOrientation::Portrait;
        case UIDeviceOrientation::PortraitUpsideDown: return UIInterfaceOrientation::PortraitUpsideDown;
        case UIDeviceOrientation::LandscapeLeft: return UIInterfaceOrientation::LandscapeRight;
        case UIDeviceOrientation::LandscapeRight: return UIInterfaceOrientation::LandscapeLeft;
        default: return UIInterfaceOrientation::Unknown;
    }
}

UIInterfaceOrientationMask maskOf(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Unknown ? 0u : 1u << static_cast<unsigned>(orientation);
}

}  // namespace

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification, this);
    updateInterfaceOrientation();
}

void UIDevice::updateInterfaceOrientation() {
    auto app = UIApplication::sharedApplication();
    auto window = app->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    UIInterfaceOrientationMask allowed = UIInterfaceOrientationMaskAll;
    if (auto d = app->delegate()) allowed &= d->applicationSupportedInterfaceOrientationsForWindow(*app, window.get());
    if (root) allowed &= root->supportedInterfaceOrientations();
    // The interface follows the device when the app and its root controller allow it.
    const UIInterfaceOrientation target = interfaceOrientationFor(orientation_);
    if (target != UIInterfaceOrientation::Unknown && (allowed & maskOf(target)) && (!root || root->shouldAutorotate())) {
        app->setStatusBarOrientation(target);
        return;
    }
    // An interface the root no longer allows (a screen that let it turn has
    // gone) turns to the root's preferred orientation for presentation, or
    // to the first one allowed.
    if (!root || allowed == 0 || (allowed & maskOf(app->statusBarOrientation()))) return;
    UIInterfaceOrientation fallback = root->preferredInterfaceOrientationForPresentation();
    if (!(allowed & maskOf(fallback))) {
        for (auto o : {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::LandscapeLeft,
                       UIInterfaceOrientation::LandscapeRight, UIInterfaceOrientation::PortraitUpsideDown}) {
            if (allowed & maskOf(o)) {
                fallback = o;
                break;
            }
        }
    }
    app->setStatusBarOrientation(fallback);
}

UIUserInterfaceIdiom UI_USER_INTERFACE_IDIOM() { return UIDevice::currentDevice()->userInterfaceIdiom(); }

}  // namespace platform
