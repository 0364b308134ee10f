#include "ui/browse/ThumbnailCardManager.h"

#include "common/NSObject+Dispatch.h"
#include "common/NSObject+block.h"
#include "common/iOSMacDevice.h"
#include "crypto/DataKeyFactory.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/templates/PreviewFactory.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/UnicodeLibrary.h"
#include "platform/uikit/UIApplication.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/FolderCheckScope.h"
#include "store/StoreItemPaths.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "ui/browse/FolderFileBatch.h"
#include "ui/browse/FolderFileLookup.h"

namespace kestrin {

namespace {

// The current locale's name, written in that locale ("français (France)");
// empty without the Unicode library.
std::string localeDisplayName() {
    const platform::UnicodeLibrary* icu = platform::UnicodeLibrary::shared();
    if (!icu) return {};
    const char* locale = icu->uloc_getDefault();
    return platform::unicodeTextOf([icu, locale](UChar* units, int32_t capacity, UErrorCode* status) {
               return icu->uloc_getDisplayName(locale, locale, units, capacity, status);
           }).value_or("");
}

std::string infoText(const char* key) {
    const platform::Value& value = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    if (const std::string* text = value.string()) return *text;
    return {};
}

bool isConfigurationStore(const ContextObject& store) { return store.name() == ContextManagement::kConfigContextName; }

// One pass of the loop over `work`: the first pass reports 0, each further
// one the share done, and the last 1 before the completion.
struct Run {
    ThumbnailCardManager::Work work;
    std::size_t initialCount = 0;
    ThumbnailCardManager::Progress progress;
    ThumbnailCardManager::Completion completion;
};

void step(std::shared_ptr<Run> run) {
    std::size_t total = run->initialCount;
    std::size_t left = run->work.items.size();
    double fraction = total == 0 ? 1.0 : static_cast<double>(total - left) / static_cast<double>(total);
    if (run->progress) run->progress(fraction);
    if (left == 0) {
        if (run->progress) run->progress(1.0);
        Dispatch::dispatchAsyncBackgroundLow([run] {
            Dispatch::dispatchAsyncMain([run] {
                // Only a run that drew everything records its stores as done:
                // a run cut short leaves them to be drawn in full next time.
                ThumbnailCardManager::contextsHaveBeenRegenerated(run->work.storesToMark);
                if (run->completion) run->completion(true);
            });
        });
        return;
    }
    block::performBlockZM(
        [run] {
            if (!AuthenticationManagement::isAuthenticated()) {
                if (run->completion) run->completion(false);
                return;
            }
            std::shared_ptr<ITEM> item = std::move(run->work.items.back());
            run->work.items.pop_back();
            ThumbnailCardManager::generateThumbnailAndOtherCacheForItem(item);
            // The main queue is let go between two items.
            Dispatch::dispatchAsyncBackgroundLow([run] { Dispatch::dispatchAsyncMain([run] { step(run); }); });
        },
        0.0);
}

// Whether an item whose key is available lacks its card, from the item's
// identifier, category and encrypting device (where its controller would
// put the card: in the item's folder, in its category's folder).
bool cardMissing(StoreItemPaths& paths, FolderFileLookup& files, const DataKeyFactory& keys, const std::string& id,
                 const std::string& category, const std::optional<std::string>& device) {
    if (device && !keys.hasDataKeyForDevice(*device)) return false;
    auto card = paths.URLForItem(id, category, FileTypeThumbnailCardSpringBoard);
    return card && !files.fileExists(*card, 2);
}

// Whether a stored item row lacks its card, read from the rows alone; true
// too when the rows cannot be read that way (unsaved item changes, a failed
// query), so that the items are looked at. The cards are looked up together,
// on a few threads, once every row has been read.
bool anyCardMissingInStoredRows(const ContextObject& store, StoreItemPaths& paths, const DataKeyFactory& keys) {
    const auto context = store.moc();
    if (!context) return true;
    FolderFileBatch cards;
    // The rows of a category mostly come one after another: its folder is
    // worked out again only when the category changes.
    std::optional<std::string> lastCategory;
    std::optional<std::size_t> lastFolder;
    // Likewise the rows of a device: its key is looked up again only when the device changes.
    std::optional<std::string> lastDevice;
    bool lastDeviceHasKey = false;
    // Each card's name is made in this one buffer, then copied into the batch.
    std::string name;
    const bool read = context->visitStoredRows(
        ITEM::kEntityName, {"ITEM_ID", "CAT_NAME", "ENCRYPT_DEVICE"}, [&](const platform::StoredRow& row) {
            if (row.isNull(0) || row.isNull(1)) return;
            if (!row.isNull(2)) {
                if (!lastDevice || *lastDevice != row.text(2)) {
                    lastDevice = std::string(row.text(2));
                    lastDeviceHasKey = keys.hasDataKeyForDevice(*lastDevice);
                }
                if (!lastDeviceHasKey) return;
            }
            if (!lastCategory || *lastCategory != row.text(1)) {
                lastCategory = std::string(row.text(1));
                const auto& folder = paths.categoryFolder(*lastCategory, FileTypeThumbnailCardSpringBoard);
                lastFolder = folder ? std::optional<std::size_t>(cards.folder(*folder)) : std::nullopt;
            }
            if (!lastFolder) return;
            name.clear();
            if (file_structure::appendItemDocumentNameInCategoryDir(name, row.text(0), FileTypeThumbnailCardSpringBoard))
                cards.add(*lastFolder, name);
        });
    return !read || cards.anyMissing();
}

}  // namespace

std::string ThumbnailCardManager::cacheKeyForContext(const ContextObject& store) {
    return std::string(kCacheKeyPrefix) + store.name();
}

std::string ThumbnailCardManager::uniqueCacheIdentifierForContext(const ContextObject& store) {
    std::string scale = iOSMacDevice::isRetinaDisplay() ? "2X" : "1X";
    std::string textSize = platform::UIApplication::sharedApplication()->preferredContentSizeCategory();
    return infoText(kXIBVersionInfoKey) + "-" + localeDisplayName() + "-" + iOSMacDevice::deviceUserInterface() + "-" +
           scale + "-" + store.name() + "-" + textSize;
}

void ThumbnailCardManager::updatedIndicatorToRegenerateCacheForContext(const ContextObject& store) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(uniqueCacheIdentifierForContext(store)), cacheKeyForContext(store));
    defaults->synchronize();
}

bool ThumbnailCardManager::cacheNeedToBeRegeneratedForContext(const ContextObject& store) {
    std::optional<std::string> stored =
        platform::NSUserDefaults::standardUserDefaults()->stringForKey(cacheKeyForContext(store));
    return !stored || *stored != uniqueCacheIdentifierForContext(store);
}

bool ThumbnailCardManager::doesRequieredForContext(const ContextObject& store) {
    return cacheNeedToBeRegeneratedForContext(store) && store.moc() &&
           AuthenticationManagement::isAuthenticatedForContext(store);
}

ThumbnailCardManager::Stores ThumbnailCardManager::contextRequiringThumbnailRegeneration() {
    Stores stores;
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContextWithConfig()) {
        if (store && doesRequieredForContext(*store)) stores.push_back(store);
    }
    return stores;
}

void ThumbnailCardManager::contextsHaveBeenRegenerated(const Stores& stores) {
    for (const auto& store : stores) {
        if (store) updatedIndicatorToRegenerateCacheForContext(*store);
    }
}

ThumbnailCardManager::Items ThumbnailCardManager::itemsForContexts(const Stores& stores) {
    Items items;
    for (const auto& store : stores) {
        if (!store) continue;
        if (isConfigurationStore(*store)) {
            Items templates = PreviewFactory::sharedInstance()->previewAvailableForUser();
            items.insert(items.end(), templates.begin(), templates.end());
            continue;
        }
        auto all = ContextManagement::sharedInstance()->itemInContext(*store, nullptr,
                                                                      std::vector<platform::NSSortDescriptor>{});
        if (all) items.insert(items.end(), all->begin(), all->end());
    }
    return items;
}

ThumbnailCardManager::Items ThumbnailCardManager::itemsWithNoThumbailForContexts(const Stores& stores) {
    Items missing;
    // The store roots are looked at once, not once per item's card path.
    FolderCheckScope folderChecks;
    auto keys = Vault::app()->dataKeys();
    for (const auto& store : stores) {
        if (!store || isConfigurationStore(*store)) continue;
        StoreItemPaths paths(*store);
        // The rows are looked at first without making the items: usually
        // every card is there and no item is needed at all.
        if (!anyCardMissingInStoredRows(*store, paths, *keys)) continue;
        FolderFileLookup files;
        for (const auto& item : itemsForContexts({store})) {
            const auto id = item->ITEM_ID();
            const auto category = item->CAT_NAME();
            if (id && category && cardMissing(paths, files, *keys, *id, *category, item->ENCRYPT_DEVICE()))
                missing.push_back(item);
        }
    }
    return missing;
}

ThumbnailCardManager::Work ThumbnailCardManager::itemMissingThumbnails() {
    platform::assertMainQueue();
    Work work;
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContextWithConfig()) {
        if (!store) continue;
        if (doesRequieredForContext(*store)) {
            Items all = itemsForContexts({store});
            work.items.insert(work.items.end(), all.begin(), all.end());
            work.storesToMark.push_back(store);
        } else {
            Items missing = itemsWithNoThumbailForContexts({store});
            work.items.insert(work.items.end(), missing.begin(), missing.end());
        }
    }
    return work;
}

void ThumbnailCardManager::generateThumbnailAndOtherCacheForItem(const std::shared_ptr<ITEM>& item) {
    if (!item) return;
    generateThumbnailAndOtherCacheForItemInteractionController(ItemICFactory().ItemInterationControllerWithItem(item));
}

void ThumbnailCardManager::generateThumbnailAndOtherCacheForItemInteractionController(
    const std::shared_ptr<ItemInterationController>& controller) {
    if (!controller) return;
    if (controller->isDefaultConfig()) return;
    if (controller->isTemplateConfig()) {
        controller->generateConfigPreview();
        return;
    }
    controller->regenerateCacheInformation();
}

void ThumbnailCardManager::regenerateMissingThumbnailsWithProgress(Progress progress, Completion completion) {
    Work work = itemMissingThumbnails();
    if (work.items.empty()) {
        // Stores with nothing to draw are done as they are.
        contextsHaveBeenRegenerated(work.storesToMark);
        if (completion) completion(true);
        return;
    }
    generateThumbnailForWork(std::move(work), std::move(progress), std::move(completion));
}

void ThumbnailCardManager::generateThumbnailForWork(Work work, Progress progress, Completion completion) {
    platform::assertMainQueue();
    auto run = std::make_shared<Run>();
    run->initialCount = work.items.size();
    run->work = std::move(work);
    run->progress = std::move(progress);
    run->completion = std::move(completion);
    step(std::move(run));
}

void ThumbnailCardManager::generateThumbnailForItems(const Items& items, Progress progress, Completion completion) {
    generateThumbnailForWork(Work{items, {}}, std::move(progress), std::move(completion));
}

}  // namespace kestrin
