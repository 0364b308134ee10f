#include "platform/uikit/UIApplicationMain.h"

#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/ThreadPool.h"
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
    // Work still running in the background ends now, while everything it
    // uses is still alive; work that has not started yet is dropped.
    ThreadPool::stopSharedPools();
    return 0;
}

}  // namespace platform
