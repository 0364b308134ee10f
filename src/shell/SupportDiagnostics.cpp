/*
 * Fills one record for the support report in two passes and hands it to a completion. The first
 * pass runs on the main queue and reads the device, the stores and the key status; the second
 * walks folders on a background queue. Both write to the same shared record without a lock, which
 * holds because the worker is queued after the first pass's last write and the completion after
 * the worker's last.
 */
#include "shell/SupportDiagnostics.h"

#include <memory>

#include "common/DeviceUtil.h"
#include "common/NSObject+Dispatch.h"
#include "common/NSString+extensionUtil.h"
#include "common/iOSMacDevice.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/iCloudKeyManagement.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "shell/ContextManagement+Support.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_information.h"
#include "store/RemoteContextKind.h"
#include "store/Vault.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"

namespace kestrin {

namespace {

// An entry that is not a string gives a null pointer and becomes empty text, so with both entries
// absent the app row reads " ()".
std::string infoText(const char* key) {
    const std::string* text = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key).string();
    return text ? *text : std::string();
}

// Adds up the raw bytes and formats once, so rounding does not pile up per store. Null stores are
// skipped, and an empty list formats 0.
std::string totalSize(const ContextManagement::Stores& stores) {
    int64_t total = 0;
    for (const auto& store : stores) {
        if (store) total += store->contextSize();
    }
    return file_information::formatSize(total);
}

// The last component of a folder path, a trailing separator ignored.
std::string lastPathComponent(const std::string& path) {
    // For "/a/Docs/" filename() is empty, so the parent "/a/Docs" is taken and "Docs" returned. An
    // empty path stays empty.
    std::filesystem::path folder(path);
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder.filename().string();
}

bool isUserStoreName(const std::string& name) {
    return !extensionUtil::contain(name, std::string("Fake")) && !extensionUtil::contain(name, std::string("SmartViews"));
}

}  // namespace

void SupportDiagnostics::gather(Variant variant, const std::string& bugDescription,
                                std::function<void(SupportDiagnostics)> completion) {
    platform::assertMainQueue();
    // Shared because gather() returns before the worker and the last main queue block have run;
    // each block holds its own reference.
    auto d = std::make_shared<SupportDiagnostics>();
    d->device = DeviceUtil::platformString();
    if (variant == Variant::StatusMessage) d->device += " (" + DeviceUtil::platform() + ")";
    d->app = infoText("CFBundleDisplayName") + " (" + infoText("CFBundleVersion") + ")";
    d->systemVersion = iOSMacDevice::systemVersion();
    d->bugDescription = bugDescription;

    // What the stores answer is read here, on the main queue.
    auto management = ContextManagement::sharedInstance();
    auto iCloudStores = ContextObjectFactory::alliCloudFileContexts();
    d->iCloudActivated = ICloudContextUtils::iCloudSettingActivated();
    if (d->iCloudActivated) {
        // The name stays empty when either the kind or its available context is null.
        const auto kind = ContextObjectFactory::remoteKind(ContextObjectFactory::kiCloud);
        if (const auto linked = kind ? kind->availableContext() : nullptr) d->iCloudActivatedContextName = linked->name();
        d->iCloudPath = lastPathComponent(iCloudKeyManagement::sharedInstance()->iCloudPath().value_or(""));
    }
    d->iCloudContextsCount = iCloudStores.size();
    for (const auto& store : iCloudStores) {
        if (store) d->iCloudContextNames.push_back(store->name());
    }
    d->iCloudTotalSize = totalSize(iCloudStores);
    auto dropboxStores = management->userAvailableDropboxFileContexts();
    d->dropboxActivated = !dropboxStores.empty();
    d->dropboxContextsCount = dropboxStores.size();
    d->dropboxTotalSize = totalSize(dropboxStores);
    d->itemsCount = management->getAllItems().size();
    // The total size covers this whole list, while the item counts below leave out the names
    // isUserStoreName() turns down.
    auto userStores = management->userAvailableFileContext();
    d->totalSafeSize = totalSize(userStores);
    for (const auto& store : userStores) {
        if (store && isUserStoreName(store->name()))
            d->allContextsItemsCount[store->name()] = management->itemCountInContext(*store, nullptr);
    }
    d->keyStatus = Vault::app()->dataKeys()->keyStatus();

    // The folder walks (store folder sizes, newest backups) run on a worker.
    std::optional<std::filesystem::path> storesFolder = EncFileManagement::dirLocalContainer();
    std::optional<std::filesystem::path> documents = EncFileManagement::dirPublicDocument();
    // The mail looks for iCloud Drive backups only while its synchronisation is on.
    const bool lookIniCloudDrive = variant == Variant::StatusMessage || d->iCloudActivated;
    // Stays empty when iCloud Drive is not to be searched or no account is available.
    std::optional<std::filesystem::path> cloudDocuments;
    if (lookIniCloudDrive && platform::UbiquityContainer::isAccountAvailable())
        cloudDocuments = platform::UbiquityContainer::localFolder() / "Documents";
    // Without mutable the captured completion would be const, and the move into the inner block
    // would silently copy it.
    Dispatch::dispatchAsyncBackgroundHigh([d, storesFolder, documents, cloudDocuments,
                                           completion = std::move(completion)]() mutable {
        if (storesFolder) {
            d->allContexts = Support::allContextNamesInUserContextDirectory(*storesFolder);
            d->allContextsSize = Support::allContextNamesAndSizeInUserContextDirectory(*storesFolder);
        }
        d->lastBackupInDocuments = Support::lastBackupInfo(documents);
        d->lastBackupIniCloudDrive = Support::lastBackupInfo(cloudDocuments);
        // Moving the record out is fine here, as this block is its last user. An empty completion
        // is skipped.
        Dispatch::dispatchAsyncMain([d, completion = std::move(completion)] {
            if (completion) completion(std::move(*d));
        });
    });
}

}  // namespace kestrin
