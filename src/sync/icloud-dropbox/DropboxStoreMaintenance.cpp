/*
 * Measures, refetches or empties the Dropbox store of the linked account. The size, rebuild and
 * reset calls ask the lookup given to the constructor for the store, and the two that change
 * something also need the main queue and a store that startedStore accepts. A rebuild moves to the
 * hub's queue, where it looks for unsent changes, lists the app folder and only then deletes the
 * local tree; back on the main queue the full synchronization fetches it again. Refusals reach the
 * caller's completion through the main queue.
 */
#include "sync/icloud-dropbox/DropboxStoreMaintenance.h"

#include <system_error>

#include "items/CategoryInteractionController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/NSURL+file_information.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DbxFileInfo.h"
#include "sync/icloud-dropbox/DropBoxContextObject.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// Posts even when the caller is already on the main queue, so there a completion runs only after
// the method that took it has returned.
void onMain(std::function<void()> block) { platform::DispatchQueue::main()->async(std::move(block)); }

// The text is localized first and filled afterwards, so a translation can put the "%@" where its
// grammar wants it. Only the first one is replaced, and a text without one comes back as it is:
// "fetched again: %@" with "disk full" gives "fetched again: disk full".
std::string filled(const char* format, const std::string& argument) {
    std::string text = platform::NSLocalizedString(format);
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

// On the hub's queue: an upload waits to be tried again, or a mirrored file
// of the store was never in step with the app folder.
bool changesWaiting(const DropBoxContextObject& store, CoordinationManager& hub) {
    if (!hub.failedUploads().empty()) return true;
    const auto& directory = store.directoryPath();
    std::error_code code;
    for (fs::recursive_directory_iterator it(directory, code), end; !code && it != end; it.increment(code)) {
        const auto relative = DbxFileInfo::relativePath(directory, it->path());
        if (!relative || DbxFileInfo::isLeftOut(*relative)) {
            // A left-out folder is not entered, so nothing below it can count as waiting.
            if (it->is_directory(code)) it.disable_recursion_pending();
            continue;
        }
        // Files beside the tree's folders are not mirrored.
        if (it.depth() == 0 || !it->is_regular_file(code)) continue;
        // One file missing from syncedPaths is enough: its only copy may be the one here, and the
        // rebuild would delete it.
        if (!hub.syncedPaths().contains(*relative)) return true;
    }
    // A walk that broke off, or a directory that does not exist, cannot show that everything was
    // sent. It counts as waiting, so the rebuild removes nothing.
    if (code) {
        DDLogError("The Dropbox store's files cannot be listed: {}", code.message());
        return true;
    }
    return false;
}

// Removes what lies in the store's root folder; the folder itself stays.
bool removeLocalTree(const fs::path& root, std::string* failure) {
    std::error_code code;
    for (fs::directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
        // Kept apart from the iterator's code, which the loop condition tests. The first removal
        // that fails ends the pass; entries removed before it stay removed.
        std::error_code removal;
        fs::remove_all(it->path(), removal);
        if (removal) {
            *failure = removal.message();
            return false;
        }
    }
    if (code) *failure = code.message();
    return !code;
}

}  // namespace

DropboxStoreMaintenance::DropboxStoreMaintenance(StoreLookup linkedStore) : linkedStore_(std::move(linkedStore)) {}

std::shared_ptr<DropBoxContextObject> DropboxStoreMaintenance::currentlyLinkedStore() {
    const auto linked = DropboxLinkingUtil::linkedUserID();
    if (!linked) return nullptr;
    // A context of another type gives none, just like no context at all.
    return std::dynamic_pointer_cast<DropBoxContextObject>(
        ContextManagement::sharedInstance()->availableFileContextDropboxWithAccountID(*linked));
}

std::shared_ptr<DropBoxContextObject> DropboxStoreMaintenance::startedStore() const {
    auto store = linkedStore_ ? linkedStore_() : nullptr;
    if (!store || !store->isConnectedToRemoteServer() || !store->fileManager()) return nullptr;
    const auto linked = DropboxLinkingUtil::linkedUserID();
    // A store still open for another account is not taken for the linked one.
    if (!linked || store->accountID() != linked) return nullptr;
    // The hub is part of being started because rebuildCache needs its queue, its file system and
    // its record of synced paths.
    return CoordinationManager::sharedInstance(store) ? store : nullptr;
}

void DropboxStoreMaintenance::computeLocalSize(std::function<void(std::optional<std::string>)> completion) const {
    auto store = linkedStore_ ? linkedStore_() : nullptr;
    if (!store) {
        onMain([completion] { completion(std::nullopt); });
        return;
    }
    // Read before the change of queue, so that the background block holds a path and not the
    // store.
    const auto root = store->contextRootDirectoryPath();
    platform::DispatchQueue::global()->async([root, completion] {
        std::error_code code;
        std::optional<std::string> text;
        if (fs::is_directory(root, code))
            text = file_information::formatSize(file_information::getDirectoryFileSize(root));
        onMain([completion, text] { completion(text); });
    });
}

void DropboxStoreMaintenance::rebuildCache(Progress progress, Outcome completion) const {
    platform::assertMainQueue();
    auto store = startedStore();
    auto hub = store ? CoordinationManager::sharedInstance(store) : nullptr;
    if (!hub) {
        onMain([completion] { completion(false, platform::NSLocalizedString(kNoStartedStoreMessage)); });
        return;
    }
    const auto root = store->contextRootDirectoryPath();
    // After every change queued before, and before any queued later.
    hub->queue()->async([store, hub, root, progress, completion] {
        // Each step runs only if the one before allows it: with changes waiting the app folder is
        // not listed, and without a listing nothing is removed. What the listing contains is not
        // used; it shows that the app folder answers before the local copy goes.
        const bool waiting = changesWaiting(*store, *hub);
        platform::Error unreachable;
        const bool reachable = waiting || hub->fileSystem()->listFolder(platform::DropboxPath::root(), &unreachable);
        std::string failure;
        const bool removed = !waiting && reachable && removeLocalTree(root, &failure);
        // The results must be tested in the order they were made. With `waiting` true, `reachable`
        // is true and `removed` is false, so testing `removed` first would report a failed rebuild
        // with an empty reason.
        onMain([store, progress, completion, waiting, reachable, unreachable, removed, failure] {
            if (waiting) return completion(false, platform::NSLocalizedString(kChangesWaitingMessage));
            if (!reachable) return completion(false, filled(kUnreachableMessage, unreachable.localizedDescription()));
            if (!removed) return completion(false, filled(kRebuildFailedMessage, failure));
            store->startFullSynchronizationWithHandler(
                progress, [completion](bool ok, const std::optional<platform::Error>& error) {
                    if (ok) return completion(true, std::nullopt);
                    // The message needs something in place of its "%@" even when the
                    // synchronization fails without an error.
                    completion(false, filled(kRebuildFailedMessage,
                                             error ? error->localizedDescription() : std::string("?")));
                });
        });
    });
}

void DropboxStoreMaintenance::reset(Outcome completion) const {
    platform::assertMainQueue();
    auto store = startedStore();
    if (!store) {
        onMain([completion] { completion(false, platform::NSLocalizedString(kNoStartedStoreMessage)); });
        return;
    }
    // One failure does not end the loop: if the second of three categories refuses, the third is
    // still tried and the answer is kResetFailedMessage. A category without a controller counts as
    // a failure, and a store without categories succeeds.
    bool allDeleted = true;
    for (const auto& category : store->catICs()) {
        auto controller = CategoryInteractionController::CategoryInteractionControllerWithCat(category);
        if (!controller || !controller->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true)) allDeleted = false;
    }
    onMain([completion, allDeleted] {
        if (allDeleted) return completion(true, std::nullopt);
        completion(false, platform::NSLocalizedString(kResetFailedMessage));
    });
}

}  // namespace kestrin
