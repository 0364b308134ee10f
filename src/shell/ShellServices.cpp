#include "shell/ShellServices.h"

#include "backup/FileImportManager.h"
#include "backup/RestoredBackupThumbnails.h"
#include "ui/backup/BackupImportManagement.h"
#include "ui/backup/FileImportAtStartManager.h"
#include "items/CategoryEditSave.h"
#include "platform/uikit/UIAlertController.h"
#include "settings/PasteBaordManager.h"
#include "ui/settings/TimePickerController.h"
#include "shell/CustomAdMessagesManager.h"
#include "shell/ErrorManagementIOSonly.h"
#include "shell/ExtensionSharedFileRefresher.h"
#include "shell/ExtensionSharedGroupManager.h"
#include "shell/ExtensionSharedPreferencesManager.h"
#include "shell/RemoteMessagingManager.h"
#include "shell/SettingsTabWiring.h"
#include "shell/ShellHooks.h"
#include "shell/UpgradeManager.h"
#include "ui/auth/tracker/BluetoothCentralManager.h"
#include "ui/auth/tracker/WithingsActiviteManager.h"
#include "ui/browse/ThumbnailCardManager.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/GeneralPasteBoardAccess.h"

namespace kestrin {

ShellServices::ShellServices() = default;
ShellServices::~ShellServices() = default;

void ShellServices::install(ShellHooks& hooks) {
    ErrorManagementIOSonly::install();
    refresher_ = std::make_unique<ExtensionSharedFileRefresher>();

    // Automatic backups: the due check after an unlock starts one (a start
    // while one runs is refused by the run itself).
    hooks.startAutomaticBackup = [] {
        BackupImportManagement::startAutomaticBackupWithCompletion({});
        return true;
    };
    // Files handed over by other apps wait for the next unlock.
    hooks.moveFileInPrepareForImport = [](const std::string& path, const std::string& name) {
        return FileImportManager::defaultFileImport()->moveFileInPrepareForImportFromPath(path, name);
    };
    hooks.promptImportOfWaitingFiles = [](const std::shared_ptr<platform::UIViewController>& controller) {
        auto offer = FileImportAtStartManager::shouldImportDocumentInTempFolderOnViewController(controller);
        if (!offer) return false;
        controller->presentViewController(offer, true);
        return true;
    };
    hooks.exportAllItemsDictionaryForExtension = [] { ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension(); };
    hooks.setSharedPreferences = [](const std::string& passwordType, const std::string& deviceID) {
        ExtensionSharedPreferencesManager::setSharedPreferencePasswordType(passwordType);
        ExtensionSharedPreferencesManager::setSharedPreferenceDeviceID(deviceID);
    };

    hooks.needToMoveCachedFilesToSharedContainer = [] { return UpgradeManager::needToMoveCachedFilesToSharedContainer(); };
    hooks.moveCacheFilesToSharedContainer = [] { UpgradeManager::moveCacheFilesToSharedContainer(); };

    hooks.countItemsMissingThumbnails = [] { return ThumbnailCardManager::itemMissingThumbnails().items.size(); };
    hooks.generateMissingThumbnails = [](std::function<void(double)> progress, std::function<void(bool)> completion) {
        ThumbnailCardManager::regenerateMissingThumbnailsWithProgress(std::move(progress), std::move(completion));
    };
    // Items brought in by a restored backup get their thumbnails drawn here.
    RestoredBackupThumbnails::setGenerator([](const RestoredBackupThumbnails::Items& items,
                                              RestoredBackupThumbnails::Progress progress,
                                              RestoredBackupThumbnails::Completion completion) {
        ThumbnailCardManager::generateThumbnailForItems(items, std::move(progress), std::move(completion));
    });

    // The maker's messages: fetched at start-up and after each unlock, when
    // the due backup and the welcomes are offered too; the bug report attaches
    // the log for beta builds.
    hooks.downloadRemoteMessages = [] { RemoteMessagingManager::sharedInstance()->downloadRemoteDictionaryWithCompletion({}); };
    hooks.promptStartUpMessages = [](const std::shared_ptr<platform::UIViewController>& controller) {
        CustomAdMessagesManager::promptNecessaryMessagesOnViewController(controller);
    };
    ErrorManagementIOSonly::setBetaProvider([] { return RemoteMessagingManager::sharedInstance()->isBeta(); });

    hooks.setAppearanceDefaults = [] { AppearanceManager::sharedInstance()->setDefaultParameter(); };
    // Copied secrets reach the general pasteboard, and are cleared after the
    // app left the foreground, through the toolkit.
    PasteBaordManager::setPasteBoardAccess(std::make_shared<GeneralPasteBoardAccess>());
    // Made at launch so that its observers are in place before the first activation.
    hooks.startPasteboardManager = [] { PasteBaordManager::sharedInstance(); };
    hooks.isClearPasswordOptionActivated = [] {
        return PasteBaordManager::sharedInstance()->isClearPasswordOptionActivated();
    };
    hooks.clearPasteBoardContentIfAny = [] { PasteBaordManager::sharedInstance()->clearPasteBoardContentIfAny(); };

    TimePickerController::setActivityTrackerProbe([] { return WithingsActiviteManager::isAWithingsActiviteRegistered(); },
                                                  [] { return WithingsActiviteManager::usingWithingsActiviteSubtitle(); });

    hooks.isActivityTrackerRegistered = [] { return WithingsActiviteManager::isAWithingsActiviteRegistered(); };
    hooks.isPairedActivityTrackerInRange = [] {
        return WithingsActiviteManager::isAWithingsActiviteRegistered() &&
               WithingsActiviteManager::sharedInstance()->isPairedActiviteInRange();
    };
    hooks.startBluetoothCentral = [] {
        if (!BluetoothCentralManager::needToStartBluetoothManager()) return;
        BluetoothCentralManager::sharedInstance()->initCentralManager();
        WithingsActiviteManager::sharedInstance()->registerNotifications();
    };
    hooks.stopBluetoothScanning = [] { BluetoothCentralManager::sharedInstance()->stopScanningForPeripherals(); };

    // The Settings tab's screens and the statistics screen.
    SettingsTabWiring::install(hooks);

    // The extension shows the background of the category last saved as current.
    CategoryEditSave::setBackgroundHandOver([](const std::string& background) {
        ExtensionSharedPreferencesManager::setSharedPreferenceLastBackground(background);
    });
}

}  // namespace kestrin
