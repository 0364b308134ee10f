/*
 * Passes the manager and the context it was built with on to the first screen, and keeps the
 * window that shows it.
 */
#include "ui/extension/ExtensionAppDelegate.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "ui/extension/ActionViewController.h"

namespace kestrin {

ExtensionAppDelegate::ExtensionAppDelegate(std::shared_ptr<extension::ExtensionSharedGroupManager> manager,
                                           std::shared_ptr<extension::ExtensionContext> context)
    : manager_(std::move(manager)), context_(std::move(context)) {}

bool ExtensionAppDelegate::applicationDidFinishLaunchingWithOptions(platform::UIApplication&, const platform::Value&) {
    // Kept in a member because window() hands it out; a local pointer would drop its reference
    // when this method returns.
    window_ = std::make_shared<platform::UIWindow>();
    auto principal = std::make_shared<ActionViewController>(manager_, context_);
    window_->setRootViewController(std::make_shared<platform::UINavigationController>(principal));
    window_->makeKeyAndVisible();
    return true;
}

}  // namespace kestrin
