/*
 * Assembles the view controllers for the two forms of the main interface: four tabs, or the two
 * columns of a split view. Screens come from scene(), which falls back to a titled placeholder, so
 * the builders always have a controller to wrap. For that reason each step that needs a concrete
 * screen type casts first and is skipped or passes null for a placeholder. Tab bar items are set
 * on the outermost controller of each tab, since that is the one returned for the tab bar.
 */
#include "shell/MainInterfaceFactory.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "shell/AppDelegateIOS.h"
#include "shell/NavigationControllerInSplitView.h"
#include "shell/PlaceholderViewController.h"
#include "shell/RemoteMessagingManager.h"
#include "ui/browse/CategoryListViewController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/SearchViewController.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/settings/SettingsStoryboards.h"

namespace kestrin {

namespace {
// The titles of the screens that later stand in the tabs.
constexpr const char* kFavoritesTitle = "Favorites";
constexpr const char* kSearchTitle = "Search";
constexpr const char* kCategoriesTitle = "Categories";
constexpr const char* kSettingsTitle = "Settings";
}  // namespace

// An empty identifier asks for the storyboard's initial scene. An unknown storyboard and a scene
// that yields no controller both end in the placeholder, so the result is not null. The title is
// used only for that placeholder; a real scene keeps its own.
std::shared_ptr<platform::UIViewController> MainInterfaceFactory::scene(const std::string& storyboard,
                                                                      const std::string& identifier,
                                                                      const std::string& title) {
    if (auto board = platform::UIStoryboard::storyboardWithName(storyboard)) {
        auto controller = identifier.empty() ? board->instantiateInitialViewController()
                                             : board->instantiateViewControllerWithIdentifier(identifier);
        if (controller) return controller;
    }
    return std::make_shared<PlaceholderViewController>(title);
}

std::shared_ptr<platform::UINavigationController> MainInterfaceFactory::smartViewTabForType(
    int type, platform::UITabBarSystemItem item) {
    auto items = scene(kMainStoryboard, MultipleItemViewController::kStoryboardIdentifier, kFavoritesTitle);
    // A placeholder fails this cast and simply goes without a type, but still gets its navigation
    // controller and tab.
    if (auto container = std::dynamic_pointer_cast<MultipleItemViewController>(items)) container->setSmartViewType(type);
    auto navigation = std::make_shared<platform::UINavigationController>(items);
    navigation->setTabBarItem(std::make_shared<platform::UITabBarItem>(item, 0));
    return navigation;
}

std::shared_ptr<platform::UIViewController> MainInterfaceFactory::searchViewController() {
    auto search = scene(kMainStoryboard, SearchViewController::kStoryboardIdentifier, kSearchTitle);
    auto navigation = std::make_shared<platform::UINavigationController>(search);
    navigation->setTabBarItem(std::make_shared<platform::UITabBarItem>(platform::UITabBarSystemItem::Search, 0));
    return navigation;
}

std::shared_ptr<platform::UIViewController> MainInterfaceFactory::category2Controller(
    const std::shared_ptr<platform::SideMenuControllerDelegate>& menuDelegate) {
    auto items = scene(kMainStoryboard, MultipleItemViewController::kStoryboardIdentifier, kAllItemsTitle);
    auto categories = scene(kMainStoryboard, CategoryListViewController::kStoryboardIdentifier, kCategoriesTitle);
    // The list shows its choices in the items in front of it.
    if (auto list = std::dynamic_pointer_cast<CategoryListViewController>(categories)) {
        // The list is given the same items controller that the menu shows below, inside its
        // navigation controller. If the items are a placeholder, the cast passes null as the
        // detail.
        list->setDetailViewController(std::dynamic_pointer_cast<MultipleItemViewController>(items));
    }
    // The category list goes first and the items second. Each has its own navigation controller,
    // so pushes in one leave the other's stack alone.
    auto menu = std::make_shared<platform::SideMenuController>(
        std::make_shared<platform::UINavigationController>(categories),
        std::make_shared<platform::UINavigationController>(items));
    menu->setDelegate(menuDelegate);
    menu->setTabBarItem(std::make_shared<platform::UITabBarItem>(
        platform::NSLocalizedString(kAllItemsTitle), platform::UIImage::imageNamed("categories-icon"),
        platform::UIImage::imageNamed("categories-selected-icon")));
    menu->setExtendedLayoutIncludesOpaqueBars(true);
    return menu;
}

// A registered settings scene is used as it comes, without another navigation controller around
// it.
std::shared_ptr<platform::UIViewController> MainInterfaceFactory::settingController() {
    auto settings = scene(SettingsStoryboards::kSettingsStoryboard, "", kSettingsTitle);
    // A settings screen alone gets a bar for its title.
    if (std::dynamic_pointer_cast<PlaceholderViewController>(settings)) {
        settings = std::make_shared<platform::UINavigationController>(settings);
    }
    // This follows the wrapping above, so the item lands on the controller that is returned. It
    // also precedes the call below, which hands over this very item; replacing the item later
    // would leave the manager marking one that is no longer shown.
    settings->setTabBarItem(std::make_shared<platform::UITabBarItem>(platform::UITabBarSystemItem::More, 0));
    // News from the maker is marked on the settings tab.
    RemoteMessagingManager::sharedInstance()->setTabBarItemToNotify(settings->tabBarItem());
    return settings;
}

// The order is fixed by kAllItemsTabIndex (2) and kSettingsTabIndex (3): moving or inserting a tab
// means changing those constants too.
std::vector<std::shared_ptr<platform::UIViewController>> MainInterfaceFactory::tabViewControllers(
    const std::shared_ptr<platform::SideMenuControllerDelegate>& menuDelegate) {
    return {smartViewTabForType(3, platform::UITabBarSystemItem::Favorites), searchViewController(),
            category2Controller(menuDelegate), settingController()};
}

// Makes new screens on each call, master first and detail second. Unlike category2Controller, it
// does not call setDetailViewController on the list.
std::vector<std::shared_ptr<platform::UIViewController>> MainInterfaceFactory::splitViewControllers() {
    auto categories = scene(kMainStoryboard, CategoryListViewController::kStoryboardIdentifier, kCategoriesTitle);
    auto items = scene(kMainStoryboard, MultipleItemViewController::kStoryboardIdentifier, kAllItemsTitle);
    return {std::make_shared<NavigationControllerInSplitView>(categories),
            std::make_shared<NavigationControllerInSplitView>(items)};
}

}  // namespace kestrin
