#include "shell/AppComposition.h"

#include <any>
#include <vector>

#include "media/GoogleImageSearchEngine.h"
#include "media/QuickLookActivityItems.h"
#include "shell/LaunchScreenCover.h"
#include "shell/MainStoryboard.h"
#include "shell/ShellHooks.h"
#include "shell/ShellServices.h"
#include "shell/UINavigationController+MyApp.h"
#include "shell/UpgradeManager.h"
#include "store/ContextObjectFactory.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tripin/TriPinScreens.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/backup/BackupScreens.h"
#include "ui/backup/ImportFromUSBViewController.h"
#include "ui/browse/BrowseStoryboards.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/ZoomInOutAnimator.h"
#include "ui/cards/CardsScreens.h"
#include "ui/cards/ItemActivityItemSource.h"
#include "ui/category/CreateCategoryViewController.h"
#include "ui/category/EditCategoryTableViewController.h"
#include "ui/edit/CreateNewCardViewController.h"
#include "ui/edit/EditScreens.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/pictures/PicturesScreens.h"
#include "ui/settings/SettingsStoryboards.h"
#include "ui/viewer/CustomQuickLookController.h"

namespace kestrin {

namespace {

// The items behind the door and in the viewer are shared as their card
// drawings' sharing representations; several at once go as one PDF.
void wireSharing() {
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
    QuickLookActivityItems::registerProvider([](const std::shared_ptr<ItemInterationController>& item) {
        return std::vector<std::any>{std::make_shared<ItemActivityItemSource>(item)};
    });
}

// The file-sharing import opened from the new-item menu takes the menu's category.
void wireNewItemMenu() {
    CreateNewCardViewController::setSceneContextHandler(
        [](platform::UIViewController& screen, const CreateNewCardViewController::CreationContext& context) {
            if (auto* import = dynamic_cast<ImportFromUSBViewController*>(&screen))
                import->setCreationContext({context.catIC});
        });
}

// The item detail and the viewer close by zooming back into the card of the
// list that opened them.
void wireZoomBackToTheList() {
    ItemDetailTableViewController::setDismissalAnimatorProvider(&ZoomInOutAnimator::dismissalAnimator);
    CustomQuickLookController::setDismissalAnimatorProvider(&ZoomInOutAnimator::dismissalAnimator);
}

// Every navigation controller of the app turns as its top screen asks.
void wireNavigationRotation() {
    platform::UINavigationController::setRotationRules({MyApp::shouldAutorotate, MyApp::supportedInterfaceOrientations});
}

}  // namespace

AppComposition::AppComposition() = default;
AppComposition::~AppComposition() = default;

void AppComposition::registerScreens() {
    // Lowest first: the card drawings the item model draws through, then the
    // screens, each library's own, then the shell's.
    CardsScreens::registerScreens();
    LoginScreens::registerStoryboard();
    TriPinScreens::registerScreens();
    Kestrin3WithingsWelcomeViewController::registerStoryboard();
    CustomQuickLookController::registerStoryboard();
    PicturesScreens::registerScreens();
    EditScreens::registerScreens();
    CreateCategoryViewController::registerStoryboard();
    EditCategoryTableViewController::registerStoryboard();
    BrowseStoryboards::registerStoryboards();
    SettingsStoryboards::registerStoryboards();
    BackupScreens::registerScreens();
    LaunchScreenCover::registerStoryboard();
    MainStoryboard::registerStoryboard();
    wireSharing();
    wireNewItemMenu();
    wireZoomBackToTheList();
    wireNavigationRotation();
}

void AppComposition::installServices(ShellHooks& hooks) {
    services_ = std::make_unique<ShellServices>();
    services_->install(hooks);
    hooks.initDefaultImageSearchEngine = [] { GoogleImageSearchEngine::initDefaultEngine(); };
    ContextObjectFactory::setSmartViewsOpeningStep(
        [] { UpgradeManager::upgradeHardCodedSmartViewsToDynamicSmartViewsIfNecessary(); });
}

}  // namespace kestrin
