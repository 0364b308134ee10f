#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIInterfaceOrientation.h"

namespace platform {

class UIApplication;
class UIWindow;

// The application's delegate: the launch, the lifecycle, URLs handed to the
// app and remote notifications. Every method has the platform's default.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    virtual bool applicationWillFinishLaunchingWithOptions(UIApplication&, const Value&) { return true; }
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication&, const Value&) { return true; }
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidEnterBackground(UIApplication&) {}
    virtual void applicationWillEnterForeground(UIApplication&) {}
    virtual void applicationDidBecomeActive(UIApplication&) {}
    virtual void applicationWillTerminate(UIApplication&) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication&) {}
    // A URL (or a document's file URL) handed to the app by another one.
    virtual bool applicationOpenURLSourceApplicationAnnotation(UIApplication&, const std::string& /*url*/,
                                                               const std::string& /*sourceApplication*/,
                                                               const Value& /*annotation*/) {
        return false;
    }
    virtual UIInterfaceOrientationMask applicationSupportedInterfaceOrientationsForWindow(UIApplication&,
                                                                                          UIWindow*) {
        return UIInterfaceOrientationMaskAll;
    }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const Bytes&) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication&, const Error&) {}
    virtual void applicationDidReceiveRemoteNotification(UIApplication&, const Value&) {}
    // The app's main window, when the delegate keeps one.
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
};

}  // namespace platform
