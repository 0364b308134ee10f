#include "backup/BackupStoreReplacement.h"

#include <mutex>

#include "backup/IncompleteRestoredItems.h"
#include "backup/RestoredStoreUpgrade.h"
#include "crypto/CryptoHelper.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Error.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/ErrorManagement.h"
#include "store/SetAsideStoreRecovery.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

std::mutex& moverMutex() {
    static std::mutex mutex;
    return mutex;
}

BackupStoreReplacement::Mover& moverSlot() {
    static BackupStoreReplacement::Mover mover;
    return mover;
}

bool renameFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) DDLogError("replace: {} could not be moved: {}", from.filename().string(), ec.message());
    return !ec;
}

bool move(const fs::path& from, const fs::path& to) {
    BackupStoreReplacement::Mover mover;
    {
        std::lock_guard lock(moverMutex());
        mover = moverSlot();
    }
    return mover ? mover(from, to) : renameFolder(from, to);
}

void showFailure(const std::string& why) {
    ErrorManagement::displayCriticalError(platform::Error::withDescription("NSCocoaErrorDomain", 4, why),
                                          BackupStoreReplacement::kCriticalContext);
}

std::shared_ptr<ContextObject> reopenDefaultStore() {
    std::shared_ptr<ContextObject> store;
    ContextObjectFactory::fileContextDefault([&store](std::shared_ptr<ContextObject> opened) { store = opened; });
    return store;
}

// The reopened store is usable: open, with its context, its database whole.
bool isSound(const std::shared_ptr<ContextObject>& store) {
    return store && store->moc() && !ContextManagement::sharedInstance()->isDatabaseDamaged(store->name());
}

}  // namespace

void BackupStoreReplacement::setMover(Mover mover) {
    std::lock_guard lock(moverMutex());
    moverSlot() = std::move(mover);
}

void BackupStoreReplacement::replaceDefaultStoreWith(const std::shared_ptr<ContextObject>& restored,
                                                     const Completion& completion) {
    platform::assertMainQueue();
    auto finish = [&completion](bool replaced, std::shared_ptr<ContextObject> store) {
        if (completion) completion(replaced, std::move(store));
    };
    auto current = ContextManagement::sharedInstance()->availableDefaultContext();
    if (!restored || !current || restored == current) return finish(false, current);
    const fs::path restoredFolder = restored->directoryPath();
    const fs::path defaultFolder = current->directoryPath();
    const auto oldCache = current->cacheDirectoryPath();
    std::error_code ec;
    if (!fs::is_directory(restoredFolder, ec)) {
        showFailure("the restored store has no folder");
        return finish(false, current);
    }
    // A database that came whole from the backup may hold items whose
    // documents the folders lack: the documents of the earlier layout are
    // brought to their folders, and the items still lacking one are left out
    // before it takes the place.
    (void)RestoredStoreUpgrade::bringToCurrentLayout(restored);
    if (!IncompleteRestoredItems::removeFromStore(*restored)) {
        showFailure("the restored store could not be checked");
        return finish(false, current);
    }
    const fs::path aside = defaultFolder.string() + SetAsideStoreRecovery::kSetAsideMark + CryptoHelper::getUUID();
    const bool hadFolder = fs::exists(defaultFolder, ec);

    // Both stores leave the registry before their folders move.
    restored->releaseMoc();
    current->releaseMoc();
    current.reset();

    // Puts the default store's own folder back and reopens it.
    auto rollBack = [&](const std::string& why) {
        showFailure(why);
        if (hadFolder && !fs::exists(defaultFolder, ec) && !move(aside, defaultFolder))
            DDLogError("replace: the former default store stays at {}", aside.string());
        finish(false, reopenDefaultStore());
    };

    if (hadFolder && !move(defaultFolder, aside)) return rollBack("the default store could not be set aside");
    if (!move(restoredFolder, defaultFolder)) return rollBack("the restored store could not be moved into place");
    // The former store's thumbnails and previews are drawn again when needed.
    if (oldCache && fs::exists(*oldCache, ec)) fs::remove_all(*oldCache, ec);
    auto replaced = reopenDefaultStore();
    if (!isSound(replaced)) {
        if (replaced) replaced->releaseMoc();
        // The restored data goes back to its own folder, kept for another try.
        if (!move(defaultFolder, restoredFolder)) DDLogError("replace: the restored store could not be moved back");
        return rollBack("the restored store does not open");
    }
    if (hadFolder) fs::remove_all(aside, ec);
    restored->removeAllContextFilesDataWithCompletion([](bool) {});
    finish(true, replaced);
}

}  // namespace kestrin
