#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

class ItemInterationController;
class URLInteractionController;

// The private browser as the item screens reach it: the initial screen of
// the storyboard "PrivateBrowser". Builds without that storyboard have no
// browser to show web addresses in, and then offer no control that would
// open one. Main thread.
class PrivateBrowserScreen {
public:

    // Whether this build has the browser's storyboard.
    static bool isAvailable();
    // A new browser screen; none when the build has no browser.
    static std::shared_ptr<platform::UIViewController> instantiate();
    // A new browser screen set up for one web login of an item (and, from
    // the lists, the item's title); none when the build has no browser.
    static std::shared_ptr<platform::UIViewController> instantiate(
        const std::shared_ptr<URLInteractionController>& login, const std::shared_ptr<ItemInterationController>& item,
        const std::optional<std::string>& title = std::nullopt);
};

}  // namespace kestrin
