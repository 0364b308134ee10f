/*
 * Gives the app a view of its folder in the linked account and reports changes made there. Calls
 * on paths first pass reachable, then go to the journal; files being created or opened are also
 * reserved by key in openFiles_ until closed releases them. A watcher thread polls the journal by
 * revision and hands matching observer blocks to a thread pool. watchMutex_ guards stopping and
 * the pool, filesMutex_ the sets of open and uploading files, and fileSystemMutex the shared slot.
 * stop must end the watcher before the members it uses are destroyed.
 */
#include "platform/dropbox/DropboxFileSystem.h"

#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxAccounts.h"
#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxJournal.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/UniqueMutexLock.h"
#include "platform/net/Reachability.h"

#include <utility>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr auto kWatchInterval = std::chrono::milliseconds(50);

std::mutex fileSystemMutex;
// The app's file system. The slot is made when a first file system is set,
// so after the device folders its watcher reads, which making a file system
// uses: when the process ends, the slot goes first and stops the watcher, even
// if something else still holds the file system, so that the watcher never
// reads what has gone.
struct SharedFileSystemSlot {
    std::shared_ptr<DropboxFileSystem> fileSystem;
    ~SharedFileSystemSlot() {
        if (fileSystem) fileSystem->stop();
    }
};

// Lets a reader learn that no file system was ever set without calling sharedFileSystemSlot, which
// would construct the static too early and so change its place in the order of destruction.
bool slotMade = false;  // guarded by fileSystemMutex

std::shared_ptr<DropboxFileSystem>& sharedFileSystemSlot() {
    static SharedFileSystemSlot slot;
    slotMade = true;
    return slot.fileSystem;
}

}  // namespace

std::shared_ptr<DropboxFileSystem> DropboxFileSystem::make(std::shared_ptr<DropboxAccount> account,
                                                           const std::string& appKey, Error* error) {
    if (!account || !account->isLinked()) {
        fail(error, dropboxError(kDropboxErrorUnauthorized, "No account is linked"));
        return nullptr;
    }
    auto accounts = DropboxAccounts::open(DeviceFolder::cloud(), error);
    if (!accounts) return nullptr;
    auto journal = DropboxJournal::open(accounts->appFolder(account->userID(), appKey), error);
    if (!journal) return nullptr;
    const auto cache = DeviceFolder::caches() / "dropbox" / account->userID();
    NSFileManager::createDirectoryAtPath(cache);
    std::shared_ptr<DropboxFileSystem> fileSystem(
        new DropboxFileSystem(std::move(account), std::move(journal), std::move(accounts), cache));
    // Started once the object is fully built, since watch uses its members at once. The thread
    // gets a raw pointer: a shared one would keep the file system alive, and its destructor could
    // never stop the thread.
    fileSystem->watcher_ = std::thread([raw = fileSystem.get()] { raw->watch(); });
    return fileSystem;
}

DropboxFileSystem::DropboxFileSystem(std::shared_ptr<DropboxAccount> account, std::unique_ptr<DropboxJournal> journal,
                                     std::unique_ptr<DropboxAccounts> accounts, fs::path cache)
    : account_(std::move(account)), journal_(std::move(journal)), accounts_(std::move(accounts)),
      cache_(std::move(cache)), reachability_(Reachability::reachabilityForInternetConnection()),
      pool_(std::make_unique<ThreadPool>(DispatchPriority::Default, kObserverThreads)) {}

DropboxFileSystem::~DropboxFileSystem() { stop(); }

void DropboxFileSystem::stop() {
    {
        MutexLock lock(watchMutex_);
        if (stopping_) return;
        // Set under watchMutex_, so the watcher cannot check the flag, miss the change and then
        // sleep through the notification.
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) {
        // A thread cannot join itself, so a stop that runs on the watcher detaches it. Either way
        // the thread is no longer joinable, as destroying a joinable std::thread would end the
        // process.
        if (watcher_.get_id() == std::this_thread::get_id()) watcher_.detach();
        else watcher_.join();
    }
}

std::shared_ptr<DropboxFileSystem> DropboxFileSystem::sharedFileSystem() {
    std::lock_guard lock(fileSystemMutex);
    return slotMade ? sharedFileSystemSlot() : nullptr;
}

void DropboxFileSystem::setSharedFileSystem(std::shared_ptr<DropboxFileSystem> fileSystem) {
    std::shared_ptr<DropboxFileSystem> previous;
    {
        std::lock_guard lock(fileSystemMutex);
        // Clearing a slot that was never made must not make it.
        if (!fileSystem && !slotMade) return;
        previous = std::exchange(sharedFileSystemSlot(), std::move(fileSystem));
    }
    // Outside the lock, because stop may wait for the watcher to finish its pass, and
    // sharedFileSystem should not wait with it.
    if (previous) previous->stop();
}

bool DropboxFileSystem::reachable(Error* error) const {
    // The link is checked before the network, so an unlinked account reports
    // kDropboxErrorUnauthorized even when the device is offline.
    if (!account_->isLinked()) return fail(error, dropboxError(kDropboxErrorUnauthorized, "The account is unlinked"));
    if (reachability_->currentReachabilityStatus() == NetworkStatus::NotReachable)
        return fail(error, dropboxError(kDropboxErrorNetwork, "The Internet connection appears to be offline"));
    return true;
}

int64_t DropboxFileSystem::quotaBytes() {
    auto account = accounts_->account(account_->userID());
    // Read afresh at each call, so a changed quota takes effect without a new file system; an
    // account that is not found counts as having the default 2 GiB.
    return account ? account->quotaBytes : DropboxAccounts::kDefaultQuotaBytes;
}

void DropboxFileSystem::watch() {
    // Minus one means that no starting revision is known yet. The first reachable pass takes the
    // journal's last revision as the start and reports nothing, so observers hear of changes after
    // that point, not of what was there before.
    int64_t seen = -1;
    UniqueMutexLock lock(watchMutex_);
    while (!stopping_) {
        // Released while the journal is read, so that stop can set its flag without waiting for
        // the read.
        lock.unlock();
        if (reachable(nullptr)) {
            if (seen < 0) {
                seen = journal_->lastRevision();
                firstSyncDone_ = true;
            } else {
                // If seen is 7 and the journal reports changes up to 9, seen becomes 9 and the
                // next pass asks for what follows 9. While the service is unreachable seen stands
                // still, so the changes made meanwhile are asked for on the first pass after it
                // returns.
                int64_t last = seen;
                auto changed = journal_->changesAfter(seen, &last);
                seen = last;
                if (!changed.empty()) {
                    MutexLock poolLock(watchMutex_);
                    // Checked again, because stop may have been called while the journal was being
                    // read; no block is submitted after that.
                    if (!stopping_ && pool_)
                        for (auto& block : observers_.matching(changed)) pool_->submit(std::move(block));
                }
            }
        }
        lock.lock();
        // Sleeps for 50 milliseconds between passes, or less when stop wakes it.
        lock.waitFor(wake_, kWatchInterval, [this]() KESTRIN_REQUIRES(watchMutex_) { return stopping_; });
    }
}

std::optional<std::vector<DropboxEntry>> DropboxFileSystem::listFolder(const DropboxPath& path, Error* error) {
    if (!reachable(error)) return std::nullopt;
    return journal_->list(path, error);
}

std::optional<DropboxEntry> DropboxFileSystem::fileInfoForPath(const DropboxPath& path, Error* error) {
    if (!reachable(error)) return std::nullopt;
    return journal_->info(path, error);
}

bool DropboxFileSystem::createFolder(const DropboxPath& path, Error* error) {
    if (!reachable(error)) return false;
    return journal_->createFolder(path, error).has_value();
}

std::shared_ptr<DropboxOpenFile> DropboxFileSystem::createFile(const DropboxPath& path, Error* error) {
    if (!reachable(error)) return nullptr;
    Error lookup;
    if (journal_->info(path, &lookup)) {
        fail(error, dropboxError(kDropboxErrorExists, "A file is at the path already"));
        return nullptr;
    }
    // Only "not found" leaves the path free. Another failure says nothing about whether a file is
    // there, so it is passed on.
    if (lookup.code != kDropboxErrorNotFound) {
        fail(error, lookup);
        return nullptr;
    }
    {
        MutexLock lock(filesMutex_);
        // The insert tests and reserves the key in one step, so of two calls for the same path one
        // gets kDropboxErrorAlreadyOpen. The journal is not changed here, so this set is what
        // keeps a second createFile out until an entry exists.
        if (!openFiles_.insert(path.key()).second) {
            fail(error, dropboxError(kDropboxErrorAlreadyOpen, "The file is already open"));
            return nullptr;
        }
    }
    return std::make_shared<DropboxOpenFile>(shared_from_this(), path, std::nullopt);
}

std::shared_ptr<DropboxOpenFile> DropboxFileSystem::openFile(const DropboxPath& path, Error* error) {
    if (!reachable(error)) return nullptr;
    auto entry = journal_->info(path, error);
    if (!entry) return nullptr;
    if (entry->isFolder) {
        fail(error, dropboxError(kDropboxErrorNotAFolder, "The path is a folder"));
        return nullptr;
    }
    {
        MutexLock lock(filesMutex_);
        // Shares its keys with createFile, so a file still being created cannot be opened a second
        // time either.
        if (!openFiles_.insert(path.key()).second) {
            fail(error, dropboxError(kDropboxErrorAlreadyOpen, "The file is already open"));
            return nullptr;
        }
    }
    return std::make_shared<DropboxOpenFile>(shared_from_this(), path, entry);
}

bool DropboxFileSystem::deletePath(const DropboxPath& path, Error* error) {
    if (!reachable(error)) return false;
    return journal_->remove(path, error);
}

void DropboxFileSystem::addObserver(const void* owner, const DropboxPath& path, ObserverBlock block) {
    // The flag false asks for the path alone; addObserverForPathAndChildren passes true to take in
    // what lies below it.
    observers_.add(owner, path, false, std::move(block));
}

void DropboxFileSystem::addObserverForPathAndChildren(const void* owner, const DropboxPath& path,
                                                      ObserverBlock block) {
    observers_.add(owner, path, true, std::move(block));
}

void DropboxFileSystem::removeObserver(const void* owner) { observers_.remove(owner); }

void DropboxFileSystem::closed(const std::string& key) {
    MutexLock lock(filesMutex_);
    // Frees the key that createFile or openFile reserved; until then the path cannot be opened
    // again through this file system.
    openFiles_.erase(key);
}

void DropboxFileSystem::setUploading(const std::string& key, bool uploading) {
    MutexLock lock(filesMutex_);
    // A set and not a count: one call with false clears the mark, however many calls with true
    // came before.
    if (uploading) uploading_.insert(key);
    else uploading_.erase(key);
}

bool DropboxFileSystem::isUploading(const std::string& key) const {
    MutexLock lock(filesMutex_);
    return uploading_.count(key) != 0;
}

}  // namespace platform
