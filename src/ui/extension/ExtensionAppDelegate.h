#pragma once

#include <memory>

#include "extension/ExtensionContext.h"
#include "extension/ExtensionSharedGroupManager.h"
#include "platform/uikit/UIApplicationDelegate.h"

namespace kestrin {

// The extension's application delegate: at launch it shows the principal
// screen in a navigation controller in the key window.
class ExtensionAppDelegate : public platform::UIApplicationDelegate {
public:
    ExtensionAppDelegate(std::shared_ptr<extension::ExtensionSharedGroupManager> manager,
                         std::shared_ptr<extension::ExtensionContext> context);

    bool applicationDidFinishLaunchingWithOptions(platform::UIApplication& application,
                                                  const platform::Value& options) override;
    std::shared_ptr<platform::UIWindow> window() const override { return window_; }

private:
    std::shared_ptr<extension::ExtensionSharedGroupManager> manager_;
    std::shared_ptr<extension::ExtensionContext> context_;
    std::shared_ptr<platform::UIWindow> window_;
};

}  // namespace kestrin
