/*
 * Wires the package reader and writer to the running app by filling a set of callbacks, paths and
 * a lock. The callbacks look up the vault, registry and stores when they are called, whereas the
 * folders are worked out once, when live runs.
 */
#include "sharing/SharingPackageServices.h"

#include "backup/ArchiveFolderFlight.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "platform/coredata/NSPredicate.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/Vault.h"

namespace kestrin {

VQIS::ImportExportUtil::Services SharingPackageServices::live() {
    VQIS::ImportExportUtil::Services services;
    services.dataKeyForDevice = [](const std::string& deviceID) {
        return Vault::app()->dataKeys()->getDataKeyForDevice(deviceID);
    };
    services.thisDeviceID = [] { return CryptoHelper::getDeviceID(); };
    // An identifier counts as taken if either the registry finds it or the import store, when one
    // is available, holds an item with it. Without an import store the first answer decides.
    services.isItemIdentifierTaken = [](const std::string& itemID) {
        auto registry = ContextManagement::sharedInstance();
        if (registry->itemWithItemID(itemID)) return true;
        auto imported = registry->availableFileContextImportBackup();
        return imported &&
               registry->itemCountInContext(
                   *imported, platform::NSPredicate::predicateWithFormat("ITEM_ID == %@", {platform::Value(itemID)})) >
                   0;
    };
    // The opened store is handed over through a local captured by reference, so the callback has
    // to run before fileContextImportBackup returns. The result stays null if it is not called.
    services.openImportStore = [] {
        std::shared_ptr<ContextObject> store;
        ContextObjectFactory::fileContextImportBackup([&](std::shared_ptr<ContextObject> opened) { store = opened; });
        return store;
    };
    services.displayCriticalError = [](const std::string& message) {
        ErrorManagement::displayCriticalErrorMessage(message);
    };
    const auto temp = EncFileManagement::dirTemp();
    services.stagingFolder = temp / kStagingFolderName;
    // Without a restore folder the path is built under the temporary folder instead; both cases
    // end in the same subfolder name.
    services.restoreFolder =
        EncFileManagement::dirRestoreBackup().value_or(temp / EncFileManagement::kRestoreFolderName) / kRestorePartName;
    services.scratchFile = temp / kScratchFileName;
    // StoreSharingImportMover::live takes the same lock, which keeps package work and the move of
    // received items apart.
    services.folderLock = &archiveFolderFlight();
    return services;
}

}  // namespace kestrin
