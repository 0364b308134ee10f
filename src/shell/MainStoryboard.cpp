#include "shell/MainStoryboard.h"

#include "ui/auth/LoginScreens.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/backup/BackupExportStoryboard.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "media/QuickLookActivityItems.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/settings/SettingsStoryboards.h"
#include "shell/AppDelegateIOS.h"
#include "shell/ClearColorSplitViewController.h"
#include "shell/CreditsTableViewController.h"
#include "shell/DoorViewController.h"
#include "shell/FirstLaunchWorkflowStoryboard.h"
#include "shell/MainTabBarController.h"
#include "shell/NoAdsWelcomeViewController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/browse/BrowseStoryboards.h"
#include "ui/settings/SettingsStoryboards.h"
#include "ui/browse/CategoryListViewController.h"
#include "ui/browse/CategorySectionController.h"
#include "ui/browse/ItemCollectionViewController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/SearchViewController.h"
#include "ui/cards/EnterPasswordViewController.h"
#include "ui/cards/ItemActivityItemSource.h"

namespace kestrin {

void MainStoryboard::registerStoryboard() {
    using platform::UIStoryboard;
    const std::string name = AppDelegateIOS::kMainStoryboardName;
    auto door = [](UIStoryboard&) { return std::make_shared<DoorViewController>(); };
    UIStoryboard::registerScene(name, kDoorIdentifier, door, true);
    UIStoryboard::registerScene(name, AppDelegateIOS::kIpadDoorIdentifier, door);
    UIStoryboard::registerScene(name, kTabBarIdentifier,
                                [](UIStoryboard&) { return std::make_shared<MainTabBarController>(); });
    UIStoryboard::registerScene(name, kSplitViewIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ClearColorSplitViewController>(); });

    UIStoryboard::SegueDefinition tabs;
    tabs.identifier = DoorViewController::kTabControllerSegue;
    tabs.sourceScene = kDoorIdentifier;
    tabs.kind = platform::UIStoryboardSegueKind::Embed;
    tabs.destinationScene = kTabBarIdentifier;
    tabs.containerViewTag = DoorViewController::kContainerViewTag;
    UIStoryboard::registerSegue(name, tabs);

    UIStoryboard::SegueDefinition split = tabs;
    split.identifier = DoorViewController::kIpadSplitViewSegue;
    split.sourceScene = AppDelegateIOS::kIpadDoorIdentifier;
    split.destinationScene = kSplitViewIdentifier;
    UIStoryboard::registerSegue(name, split);

    // The login screens the door shows.
    LoginScreens::registerStoryboard();
    // The first-launch workflow the door presents without an installation.
    FirstLaunchWorkflowStoryboard::registerStoryboard();
    // The welcomes shown after an unlock.
    Kestrin3WithingsWelcomeViewController::registerStoryboard();
    NoAdsWelcomeViewController::registerStoryboard();
    // The credits the About screen pushes.
    CreditsTableViewController::registerStoryboard();
    // The Settings tab and the screens its rows open.
    SettingsStoryboards::registerStoryboards();
    // The browsing screens in the tabs and the split view.
    CategoryListViewController::registerStoryboard();
    CategorySectionController::registerStoryboard();
    SearchViewController::registerStoryboard();
    ItemCollectionViewController::registerStoryboard();
    // The items behind the door, shared as their sharing representations.
    BrowseStoryboards::registerStoryboards();
    MultipleItemViewController::setActivityItemsFactory(
        [](const std::vector<std::shared_ptr<ItemInterationController>>& items) {
            std::vector<std::any> sources;
            for (const auto& item : items) {
                auto source = std::make_shared<ItemActivityItemSource>(item);
                source->setEmailAsPDF(items.size() > 1);
                sources.emplace_back(source);
            }
            return sources;
        });
    // The viewer's "Share" hands over the item's own sharing representations.
    QuickLookActivityItems::registerProvider([](const std::shared_ptr<ItemInterationController>& item) {
        return std::vector<std::any>{std::make_shared<ItemActivityItemSource>(item)};
    });
    // The backup transfer screens and the backup options.
    BackupTransferStoryboard::registerStoryboard();
    // The backup export flow and its delivery.
    BackupExportStoryboard::registerStoryboard();
    // The key screen of the PDF of all cards.
    EnterPasswordViewController::registerStoryboard();
}

}  // namespace kestrin
