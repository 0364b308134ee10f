#include "shell/AppStartup.h"

#include <filesystem>
#include <vector>

#include "browser/BrowserLinkManager.h"
#include "browser/PasswordCheckerStrength.h"
#include "browser/PasswordCorrelationReuse.h"
#include "items/ItemICFactory.h"
#include "items/ItemEncryptionUpgrade.h"
#include "items/ItemThumbnailBridge.h"
#include "items/ItemInterationController.h"
#include "items/TemplateText.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunRecord.h"
#include "platform/log/DDLog.h"
#include "settings/LocaleManager.h"
#include "sharing/SharingPackageServices.h"
#include "shell/OwnerOnlyFiles.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/SetAsideStoreRecovery.h"
#include "store/VaultInstallation.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"
#include "ui/cards/ItemInterationController+ExportAsPDF.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/common/WarningAlert.h"

namespace kestrin {

namespace {

// The folders of the vault that only this app writes into: its library, its
// documents and, in the app-group container, the cache root of the stores'
// thumbnails (the extension only reads there; the rest of the container is
// shared with the extension, which may be writing right now).
void removeLeftoversOfInterruptedWrites() {
    std::vector<std::filesystem::path> folders{platform::DeviceFolder::library(), platform::DeviceFolder::documents()};
    if (auto thumbnails = EncFileManagement::dirCache()) folders.push_back(*thumbnails);
    for (const auto& folder : folders) {
        for (const auto& leftover : platform::NSFileManager::removeAtomicWriteLeftoversAtPath(folder))
            DDLogInfo("Removed the temporary file of an interrupted write: {}", leftover.string());
    }
}

}  // namespace

void AppStartup::removeLeftoversOfKilledRestores() {
    // A restore or a sharing import that a run did not finish leaves its
    // import store and unpacked files in the restore folder and the received
    // package in the temporary folder. Nothing of them serves a new run: a
    // backup restore starts over from its file, and the record of an
    // automatic backup unpacked for its header lives in memory only.
    const auto temporary = EncFileManagement::dirTemp();
    for (const auto& leftover : {temporary / EncFileManagement::kRestoreFolderName,
                                 temporary / SharingPackageServices::kScratchFileName}) {
        if (!file_information::fileExist(leftover)) continue;
        platform::Error error;
        if (platform::NSFileManager::removeItemAtPath(leftover, &error))
            DDLogInfo("Removed what an unfinished restore left: {}", leftover.filename().string());
        else
            DDLogWarn("What an unfinished restore left stays: {}", error.localizedDescription());
    }
}

void AppStartup::emptyCardExportFolder() {
    // Cards exported as PDF for the activity sheet hold the card's values in clear.
    const auto cardExports = platform::DeviceFolder::tmp() / ExportAsPDF::kCardExportFolder;
    if (file_information::fileExist(cardExports)) file_structure::removeFileContent(cardExports);
}

void AppStartup::startKestrinComponents(platform::RunRecord* run) {
    platform::assertMainQueue();
    // Damage found in user defaults, also before this point, is shown.
    platform::NSUserDefaults::setDamageHandler([](const platform::Error& error) {
        ErrorManagement::displayCriticalError(error, kDamagedUserDefaultsContext);
    });
    // Every file is written owner-only and atomically: leftovers and loose
    // modes come only from a run that did not end cleanly or from another
    // version, and only then is the whole device folder walked.
    if (!run || run->needsSweep()) {
        removeLeftoversOfInterruptedWrites();
        // Stores, journals, logs and folders of earlier runs become owner-only
        // before anything opens them.
        OwnerOnlyFiles::tightenFolder(platform::DeviceFolder::home());
        if (run) run->sweepDone();
    }
    ItemInterationController::clearAllFilesNotEncryptedOnDisk();
    // A run that ended before handing exported cards on leaves them behind.
    emptyCardExportFolder();
    removeLeftoversOfKilledRestores();
    // Stores of earlier versions move their items to the current key form as they start.
    ItemEncryptionUpgrade::install();
    // Template texts come from the device country's string table when the app carries one.
    TemplateText::setLocalizer(&LocaleManager::localizeString);
    // A store replacement that a run left half done is put back, or finished.
    const auto storesFolder = VaultInstallation::storesFolder();
    SetAsideStoreRecovery::recoverMissingStores(storesFolder);
    const auto stores = ContextManagement::sharedInstance();
    stores->startAllDB();
    SetAsideStoreRecovery::removeCopiesOfOpenStores(*stores, storesFolder);
    // Items that synchronisation updates from their files get their thumbnails drawn again.
    ItemThumbnailBridge::install();
    // The CloudKit warnings are shown as alerts on the top screen.
    CloudKitAccountSpaceManager::setWarningPresenter(&WarningAlert::showOnTopController);
    AAPLCloudManager::setAlertPresenter(
        [](const std::string& title, const std::string& message) { Utils::showAlert(title, message); });
    // Items rate their main passwords with the password tools' strength levels.
    PasswordCheckerStrength::install();
    // Items find reused main passwords, and hand their web logins over, through the password tools.
    PasswordCorrelationReuse::install();
    BrowserLinkManager::install();
    ItemICFactory::setItemCreatedIsTooBigForCloudKitWarning(
        [] { CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit(); });
}

}  // namespace kestrin
