#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UITabBarItem.h"

namespace platform {
class SideMenuControllerDelegate;
class UINavigationController;
class UIViewController;
}  // namespace platform

namespace kestrin {

// The screens of the main interface behind the door, taken from the
// storyboard registry by their identifiers; a screen not registered yet is
// an empty screen with its title. Main thread.
class MainInterfaceFactory {
public:
    static constexpr const char* kAllItemsTitle = "All items";
    static constexpr long kAllItemsTabIndex = 2;
    static constexpr long kSettingsTabIndex = 3;

    // Favourites, search, "All items" (a side menu with the category list
    // behind the items), settings.
    static std::vector<std::shared_ptr<platform::UIViewController>> tabViewControllers(
        const std::shared_ptr<platform::SideMenuControllerDelegate>& menuDelegate);
    static std::shared_ptr<platform::UINavigationController> smartViewTabForType(int type,
                                                                               platform::UITabBarSystemItem item);
    static std::shared_ptr<platform::UIViewController> searchViewController();
    static std::shared_ptr<platform::UIViewController> category2Controller(
        const std::shared_ptr<platform::SideMenuControllerDelegate>& menuDelegate);
    static std::shared_ptr<platform::UIViewController> settingController();
    // The tablet's split view: the category list as master, the items as detail.
    static std::vector<std::shared_ptr<platform::UIViewController>> splitViewControllers();

private:
    static std::shared_ptr<platform::UIViewController> scene(const std::string& storyboard,
                                                             const std::string& identifier,
                                                             const std::string& title);
};

}  // namespace kestrin
