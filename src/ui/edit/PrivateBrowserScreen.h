#pragma once

#include <memory>

namespace platform {
class UIViewController;
}

namespace kestrin {

// The private browser as the detail reaches it: the initial screen of the
// storyboard "PrivateBrowser". Builds without that storyboard have no browser
// to show web addresses in, and then offer no control that would open one.
// Main thread.
class PrivateBrowserScreen {
public:
    static constexpr const char* kStoryboardName = "PrivateBrowser";

    // Whether this build has the browser's storyboard.
    static bool isAvailable();
    // A new browser screen; none when the build has no browser.
    static std::shared_ptr<platform::UIViewController> instantiate();
};

}  // namespace kestrin
