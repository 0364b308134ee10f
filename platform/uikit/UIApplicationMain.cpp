#include "platform/uikit/UIApplicationMain.h"

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"

namespace platform {

int UIApplicationMain(int, char**, const std::function<std::shared_ptr<UIApplication>()>& application,
                      const std::function<std::shared_ptr<UIApplicationDelegate>()>& delegate) {
    MainRunLoop::makeCurrentThreadMain();
    auto app = application ? application() : nullptr;
    if (!app) app = std::make_shared<UIApplication>();
    UIApplication::setSharedApplication(app);
    if (delegate) app->setDelegate(delegate());
    MainRunLoop::enqueue([app] { app->launchWithOptions({}); });
    MainRunLoop::run();
    return 0;
}

}  // namespace platform
