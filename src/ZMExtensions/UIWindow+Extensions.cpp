/*
 * Follows presentedViewController links from the key window's root controller to the last one;
 * testing the pointer in the loop also covers a window without a root, which gives null.
 */
#include "ZMExtensions/UIWindow+Extensions.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace zm {

std::shared_ptr<platform::UIViewController> topViewController() {
    platform::assertMainQueue();
    auto window = platform::UIApplication::sharedApplication()->keyWindow();
    if (!window) return nullptr;
    auto top = window->rootViewController();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

}  // namespace zm
