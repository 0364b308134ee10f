#include "shell/AppComposition.h"

#include <any>
#include <vector>

#include "ZMExtensions/UIWindow+Extensions.h"
#include "crypto/CryptoHelper.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sharing/SharingAvailableTimeManager.h"
#include "sharing/SharingItems.h"
#include "sharing/SharingPackageServices.h"
#include "sharing/StoreSharingImportMover.h"
#include "sharing/VQISPackageBuilder.h"
#include "shell/SharingErrorAlerts.h"
#include "shell/ActivityTrackerLock.h"
#include "shell/AwaitingServices.h"
#include "shell/ExtensionHandOver.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIWebView.h"
#include "settings/PasteBaordManager.h"
#include "shell/ExternalPasscodeDelegate.h"
#include "shell/ExternalPasscodeScreen.h"
#include "shell/HandedOverFiles.h"
#include "shell/DropboxKind.h"
#include "shell/ICloudDriveKind.h"
#include "shell/LaunchScreenCover.h"
#include "shell/MainStoryboard.h"
#include "shell/MissingThumbnails.h"
#include "shell/PasteboardClearing.h"
#include "shell/ShellServices.h"
#include "shell/StartUpMessages.h"
#include "shell/StartUpServices.h"
#include "shell/RemoteMessagingManager.h"
#include "shell/SynchronizationInstallerScreens.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "sync/icloud-dropbox/UbiquityUnsentChanges.h"
#include "shell/TopAlertPresenter.h"
#include "shell/UINavigationController+MyApp.h"
#include "shell/UpgradeManager.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "store/Vault.h"
#include "sync/cloudkit/ActivityStatusManager.h"
#include "sync/cloudkit/CloudKitContextKind.h"
#include "sync/cloudkit/CloudKitContextUtils.h"
#include "sync/cloudkit/ContextKeysImport.h"
#include "sync/icloud-dropbox/iCloudItemStatusBadges.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tripin/TriPinScreens.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/backup/BackupScreens.h"
#include "ui/backup/ImportFromUSBViewController.h"
#include "ui/browser/PrivateBrowserStoryboard.h"
#include "ui/browse/BrowseStoryboards.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/browse/ZoomInOutAnimator.h"
#include "ui/cards/CardsScreens.h"
#include "ui/category/CreateCategoryViewController.h"
#include "ui/category/EditCategoryTableViewController.h"
#include "ui/edit/CreateNewCardViewController.h"
#include "ui/edit/EditScreens.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/pictures/PicturesScreens.h"
#include "ui/settings/SettingsStoryboards.h"
#include "ui/sharing/AppSharingSendDetails.h"
#include "ui/sharing/ItemSharingWelcomeViewController.h"
#include "ui/sharing/SharingImportStoryboard.h"
#include "ui/sharing/UIActivityFactory.h"
#include "ui/backup/FileImportAtStartManager.h"
#include "ui/common/ItemShareSheet.h"
#include "platform/foundation/DeviceFolder.h"
#include "ui/sync/ContextManagerViewController.h"
#include "ui/sync/DropboxTroubleShootingViewController.h"
#include "ui/sync/DropboxWelcomeViewController.h"
#include "ui/sync/SettingiCloud_TroubleShooting.h"
#include "ui/sync/SettingiCloud_FileExplorer.h"
#include "ui/sync/SynchronizationSettingsStoryboards.h"
#include "ui/sharing/HTAutocompleteContact.h"
#include "ui/sharing/SharingStoryboard.h"
#include "ui/sync/SynchronizedContextAuthenticationViewController.h"
#include "ui/viewer/CustomQuickLookController.h"

namespace kestrin {

namespace {

// The items behind the door, in the detail and in the viewer are shared
// through the app's share sheet; its Documents export writes into the
// device's Documents folder. This build is the main flavour, never the photo one.
void wireSharing() {
    UIActivityFactory::setEnvironment({[] { return false; }, &platform::DeviceFolder::documents});
    ItemShareSheet::registerMaker(&UIActivityFactory::activityViewControllerWithItems);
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

// The private browser: pages are fetched and drawn, values copied go through
// the pasteboard manager, and the host it follows is an Info setting.
void registerPrivateBrowser() {
    platform::UIWebView::setLoadsPages(true);
    PrivateBrowserStoryboard::Services browser;
    browser.copyToPasteboard = [](const std::string& text) {
        PasteBaordManager::sharedInstance()->setContentIntoPasteBoard(text);
    };
    browser.reachabilityHost =
        platform::NSBundle::mainBundle().objectForInfoDictionaryKey(PrivateBrowserStoryboard::kReachabilityHostInfoKey).stringOr();
    PrivateBrowserStoryboard::registerStoryboard(std::move(browser));
}

// The install screens ask for another device's passcode on the join screen,
// which imports that device's keys under the open vault's master key.
void registerJoinScreen(const std::shared_ptr<Vault>& vault) {
    SynchronizedContextAuthenticationViewController::registerStoryboard(std::make_shared<ContextKeysImport>(
        [masterKeys = vault->masterKeys()] { return masterKeys->masterKey(); }));
    ExternalPasscodeScreen::setFactory(&ExternalPasscodeDelegate::makeScreen);
}

// The cloud container's file explorer, over the process's sync agent, and
// the Dropbox introduction.
void registerSyncScreens() {
    SettingiCloud_FileExplorer::registerScenes([] { return platform::UbiquityContainer::sharedAgent(); });
    // The troubleshooting of a cloud store opens the explorer at the container's root.
    platform::UIStoryboard::registerSegue(SettingiCloud_FileExplorer::kStoryboardName,
                                          SettingiCloud_TroubleShooting::kExploreFileSegue,
                                          SettingiCloud_TroubleShooting::kStoryboardIdentifier,
                                          platform::UIStoryboardSegueKind::Show,
                                          SettingiCloud_FileExplorer::kSceneIdentifier);
    // The synchronisation settings' Dropbox row opens the troubleshooting of the linked store.
    platform::UIStoryboard::registerScene(ContextManagerViewController::kDropboxStoryboardName,
                                          ContextManagerViewController::kDropboxTroubleshootingIdentifier,
                                          [](platform::UIStoryboard&) -> std::shared_ptr<platform::UIViewController> {
                                              return DropboxTroubleShootingViewController::makeForLinkedStore();
                                          });
    DropboxWelcomeViewController::registerStoryboards();
}

// The CloudKit store kind: its engines redraw missing thumbnails after a
// first synchronisation, and its alerts go on the top screen.
void registerCloudKitKind(const std::shared_ptr<MissingThumbnails>& thumbnails) {
    ContextObjectFactory::registerRemoteKind(
        ContextObjectFactory::kCloudKit, std::make_shared<CloudKitContextKind>([thumbnails] {
            auto services = SyncEngine::appServices(CryptoHelper::getDeviceID());
            services.redrawThumbnails = [thumbnails](std::vector<std::string>) {
                if (thumbnails) thumbnails->generateMissingThumbnails([](double) {}, [](bool) {});
            };
            return services;
        }));
    CloudKitContextUtils::setAlertPresenter(
        [](CloudKitContextUtils::Alert alert) { presentAlertOnTopScreen(std::move(alert)); });
}

// The synchronisation settings: the installer of a storage location, the
// beta build's extra rows, and a rebuild that waits while files of the cloud
// document container have not been sent.
void registerSynchronizationSettings(const std::shared_ptr<MissingThumbnails>& thumbnails) {
    SynchronizationSettingsServices sync;
    sync.installer = std::make_shared<SynchronizationInstallerScreens>(thumbnails);
    sync.isBetaBuild = [] { return RemoteMessagingManager::sharedInstance()->isBeta(); };
    sync.hasUnsentChanges = [](const ContextObject&) {
        auto agent = platform::UbiquityContainer::sharedAgent();
        return agent && UbiquityUnsentChanges::hasUnsentFiles(*agent);
    };
    SynchronizationSettingsStoryboards::registerStoryboards(sync);
}

}  // namespace

AppComposition::AppComposition() = default;
AppComposition::~AppComposition() = default;

void AppComposition::registerScreens(const ShellDependencies& services) {
    // Lowest first: the card drawings the item model draws through, then the
    // screens, each library's own, then the shell's.
    CardsScreens::registerScreens(std::make_shared<XibCardLayout>());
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
    // Services handed over without a vault (a test's) join the process's.
    registerJoinScreen(services.vault ? services.vault : Vault::app());
    registerSyncScreens();
    registerSynchronizationSettings(services.thumbnails);
    registerPrivateBrowser();
    LaunchScreenCover::registerStoryboard();
    ItemSharingWelcomeViewController::registerStoryboards();
    MainStoryboard::registerStoryboard(services);
    wireSharing();
    wireNewItemMenu();
    wireZoomBackToTheList();
    wireNavigationRotation();
}

void AppComposition::installServices() {
    // The app's one vault: the services below that work on it are handed it.
    dependencies_.vault = Vault::app();
    services_ = std::make_unique<ShellServices>();
    services_->install();
    dependencies_.startUp = StartUpServices::makeForApp();
    dependencies_.pasteboard = PasteboardClearing::makeForApp();
    dependencies_.activityTracker = ActivityTrackerLock::makeForApp();
    dependencies_.thumbnails = MissingThumbnails::makeForApp();
    registerCloudKitKind(dependencies_.thumbnails);
    registerICloudDriveKind();
    dependencies_.extension = ExtensionHandOver::makeForApp();
    dependencies_.handedOverFiles = HandedOverFiles::makeForApp();
    dependencies_.startUpMessages = StartUpMessages::makeForApp();
    // The storage account, synchronisation, sharing and the crash client
    // put their own functions here when they come.
    dependencies_.awaiting = std::make_shared<AwaitingServices>();
    dependencies_.awaiting->startActivityStatusManager = [] { ActivityStatusManager::sharedInstance(); };
    dependencies_.awaiting->hideActivityStatusTemporarily = [] {
        ActivityStatusManager::sharedInstance()->hideStatusBarTemporaryAnimated(true);
    };
    dependencies_.awaiting->showActivityStatusBack = [] {
        ActivityStatusManager::sharedInstance()->showStatusBarBackAfterHideTemporary();
    };
    // The first unlock of a launch starts the synchronisation of every linked store.
    dependencies_.awaiting->startAllSynchronizations = [stores = dependencies_.vault->stores()] {
        stores->startAllSynchronizationsWithCompletion(nullptr);
    };
    // Back from the background: the cloud account may have gone or changed
    // meanwhile, as the start-up check finds at launch.
    dependencies_.awaiting->manageiCloudAvailabilityAndAccountChange = [] {
        CloudKitContextUtils::manageiCloudAvailabilityAndAccountChange();
    };
    // Item sharing: the sharing links handed to the app go to the sharing
    // service, which this slot keeps for the app's life.
    {
        SharingItems::Services sharingServices;
        sharingServices.alerts = std::make_shared<SharingErrorAlerts>();
        // Packages are built and read in the app's own folders; the move
        // into the vault takes the category the last read made.
        auto packages = std::make_shared<VQISPackageBuilder>(SharingPackageServices::live());
        sharingServices.packages = packages;
        auto periods = std::make_shared<SharingAvailableTimeManager>(platform::NSUserDefaults::standardUserDefaults());
        sharingServices.details = std::make_shared<AppSharingSendDetails>(periods);
        sharingServices.mover = std::make_shared<StoreSharingImportMover>(
            StoreSharingImportMover::live([packages] { return packages->restoredCategoryID(); }));
        auto sharing = std::make_shared<SharingItems>(std::move(sharingServices));
        dependencies_.awaiting->handleSharingLink = [sharing](const std::string& url,
                                                              std::function<void(bool)> completion) {
            sharing->handle(url, completion);
        };
        // The door presents the receiving screens while a share is pending.
        SharingImportStoryboard::registerStoryboard(sharing);
        dependencies_.awaiting->importPendingSharingLink =
            [sharing](const std::shared_ptr<platform::UIViewController>& door) {
                return sharing->hasPendingShare() && FileImportAtStartManager::importSharingFileOnViewController(door);
            };
        // Secured sharing's screens send through the same service.
        auto flow = std::make_shared<SharingFlowServices>();
        flow->checkReceiversMails = [sharing](const std::vector<std::string>& receivers,
                                              const std::optional<std::string>& senderMail, bool notify) {
            return sharing->checkReceiversMails(receivers, senderMail, notify);
        };
        flow->send = [sharing](const std::vector<std::string>& mails, const SharingFlowServices::Items& items,
                               const std::string& accessKey, const std::string& body,
                               std::function<void(double)> progress) {
            sharing->sendWithValidMail(mails, items, accessKey, body, std::move(progress));
        };
        flow->defaults = platform::NSUserDefaults::standardUserDefaults();
        flow->periods = periods;
        flow->contacts = std::make_shared<HTAutocompleteContact>();
        flow->pasteBoard = PasteBaordManager::sharedInstance();
        SharingStoryboard::registerStoryboard(std::move(flow));
    }
    // The Dropbox store kind, the account manager's set-up and its callback URL.
    registerDropboxKind(*dependencies_.awaiting);
    ContextObjectFactory::setSmartViewsOpeningStep(
        [] { UpgradeManager::upgradeHardCodedSmartViewsToDynamicSmartViewsIfNecessary(); });
    // The item badges of a cloud document store follow the current category.
    itemStatusBadges_ = iCloudItemStatusBadges::makeForApp();
    itemStatusBadges_->install();
}

}  // namespace kestrin
