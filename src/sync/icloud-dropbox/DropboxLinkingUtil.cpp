/*
 * Keeps the app's link to a Dropbox account: sets up the account manager, runs the sign-in
 * request, reads the linked user's details and stops or rebuilds the stores tied to it.
 * initDropBoxKey() has to run first, because the account queries and the linking go through the
 * shared manager it installs and find no account without it. A sign-in is split over two calls:
 * the request stores its callback, and the later URL answer takes it out and calls it. That one
 * stored callback is shared state, guarded by a mutex.
 */
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"

#include <mutex>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dropbox/DropboxAccountManager.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DropBoxContextObject.h"

namespace kestrin {

namespace {

// Guards the block returned by pendingBlock(), which does no locking itself; callers take the
// mutex first.
std::mutex linkingMutex;
DropboxLinkingUtil::ConnectionBlock& pendingBlock() {
    static DropboxLinkingUtil::ConnectionBlock block;
    return block;
}

// Falls back when the entry is missing, is not a string or is empty.
std::string infoText(const char* key, const char* fallback) {
    const auto& value = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    const auto* text = value.string();
    return text && !text->empty() ? *text : std::string(fallback);
}

std::shared_ptr<platform::DropboxAccount> linked() {
    auto manager = platform::DropboxAccountManager::sharedManager();
    return manager ? manager->linkedAccount() : nullptr;
}

// Turns an empty string into no value, so that callers need to test for absence only.
std::optional<std::string> nonEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

platform::Error linkError(DropboxLinkingUtil::LinkErrorCode code, const char* message) {
    return platform::Error::withDescription(DropboxLinkingUtil::kLinkErrorDomain, code,
                                            platform::NSLocalizedString(message));
}

// Counts files through all subfolders; folders themselves do not count. Two files beside a folder
// of three give 5. A folder that cannot be listed adds 0, so the total may be too low.
int64_t countFiles(platform::DropboxFileSystem& fileSystem, const platform::DropboxPath& folder) {
    auto entries = fileSystem.listFolder(folder);
    if (!entries) return 0;
    int64_t count = 0;
    for (const auto& entry : *entries) count += entry.isFolder ? countFiles(fileSystem, entry.path) : 1;
    return count;
}

}  // namespace

void DropboxLinkingUtil::initDropBoxKey() {
    platform::DropboxAccountManager::setSharedManager(platform::DropboxAccountManager::make(
        infoText(kAppKeyInfoKey, kDefaultAppKey), infoText(kAppSecretInfoKey, kDefaultAppSecret)));
}

std::string DropboxLinkingUtil::appKey() {
    auto manager = platform::DropboxAccountManager::sharedManager();
    // Without a manager the key is read from the same source that initDropBoxKey() uses.
    return manager ? manager->appKey() : infoText(kAppKeyInfoKey, kDefaultAppKey);
}

bool DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox() {
    auto account = linked();
    return account && account->isLinked();
}

// The user ID is put in as it is, while the names appear only when they are not empty, so readers
// must expect those keys to be absent.
std::optional<platform::Value> DropboxLinkingUtil::currentLinkedAccountInfo() {
    auto account = linked();
    if (!account) return std::nullopt;
    platform::Value::Dictionary info{{"userID", platform::Value(account->userID())}};
    if (!account->info().displayName.empty()) info["displayName"] = platform::Value(account->info().displayName);
    if (!account->info().userName.empty()) info["userName"] = platform::Value(account->info().userName);
    if (!account->info().orgName.empty()) info["orgName"] = platform::Value(account->info().orgName);
    return platform::Value(info);
}

std::optional<std::string> DropboxLinkingUtil::linkedUserID() {
    auto account = linked();
    return account ? nonEmpty(account->userID()) : std::nullopt;
}

std::optional<std::string> DropboxLinkingUtil::linkedUserName() {
    auto account = linked();
    return account ? nonEmpty(account->info().userName) : std::nullopt;
}

std::optional<std::string> DropboxLinkingUtil::linkedDisplayName() {
    auto account = linked();
    return account ? nonEmpty(account->info().displayName) : std::nullopt;
}

std::optional<std::string> DropboxLinkingUtil::linkedOrgName() {
    auto account = linked();
    return account ? nonEmpty(account->info().orgName) : std::nullopt;
}

void DropboxLinkingUtil::linkADropboxAccountFromController(ConnectionBlock connectionBlock) {
    auto manager = platform::DropboxAccountManager::sharedManager();
    if (!manager) {
        if (connectionBlock) connectionBlock(nullptr, linkError(LinkScreenNotShown, kLinkScreenNotShownMessage));
        return;
    }
    {
        std::lock_guard lock(linkingMutex);
        // Stored before the screen is opened, so that an answer finds the block in place.
        pendingBlock() = std::move(connectionBlock);
    }
    if (manager->linkFromController()) return;
    // No screen will answer: the request ends now, not linked.
    DDLogError("The Dropbox sign-in screen could not be shown");
    ConnectionBlock block;
    {
        std::lock_guard lock(linkingMutex);
        block = std::move(pendingBlock());
        // A moved-from function has no specified content, so it is cleared explicitly; otherwise a
        // later answer might call it again.
        pendingBlock() = nullptr;
    }
    // Called after the lock is released: the mutex is not recursive, and a block that starts a new
    // request would otherwise deadlock.
    if (block) block(nullptr, linkError(LinkScreenNotShown, kLinkScreenNotShownMessage));
}

// Ends the pending request once the manager has accepted the URL as its answer. While the manager
// still has a pending state the block stays stored, so an unrelated URL does not use it up.
void DropboxLinkingUtil::handleAccountLinkingWithURL(const std::string& url) {
    auto manager = platform::DropboxAccountManager::sharedManager();
    if (!manager) return;
    manager->handleOpenURL(url);
    // Only an answer to the pending request ends it.
    if (!manager->pendingState().empty()) return;
    ConnectionBlock block;
    {
        std::lock_guard lock(linkingMutex);
        block = std::move(pendingBlock());
        pendingBlock() = nullptr;
    }
    // No block is waiting, for example after reset(), so there is no one to tell.
    if (!block) return;
    auto account = manager->linkedAccount();
    if (account && account->isLinked()) {
        block(std::move(account), std::nullopt);
    } else {
        block(nullptr, linkError(LinkRefused, kLinkRefusedMessage));
    }
}

void DropboxLinkingUtil::unlinkCurrentLinkedAccount() {
    if (auto account = linked()) account->unlink();
}

// The observer pointer serves as the key for removal, so the same pointer must be given to
// removeAccountStatusObserver(). Nothing is registered when there is no manager or the block is
// empty.
void DropboxLinkingUtil::addAccountStatusObserver(const void* observer, std::function<void(bool)> block) {
    auto manager = platform::DropboxAccountManager::sharedManager();
    if (!manager || !block) return;
    manager->addObserver(observer, [block](std::shared_ptr<platform::DropboxAccount> account) {
        block(account && account->isLinked());
    });
}

void DropboxLinkingUtil::removeAccountStatusObserver(const void* observer) {
    if (auto manager = platform::DropboxAccountManager::sharedManager()) manager->removeObserver(observer);
}

// Gives 0 without a shared file system, which a store sets when it connects, or for an invalid
// path. The lookup lists folder after folder, so a large tree takes time.
int64_t DropboxLinkingUtil::numberOfDropboxItemsInFolder(const std::string& path) {
    auto fileSystem = platform::DropboxFileSystem::sharedFileSystem();
    auto folder = platform::DropboxPath::fromString(path);
    return fileSystem && folder ? countFiles(*fileSystem, *folder) : 0;
}

// Drops the waiting block without calling it.
void DropboxLinkingUtil::reset() {
    std::lock_guard lock(linkingMutex);
    pendingBlock() = nullptr;
}

// Logs out the hub of each connected store and marks the store as not connected, but does not
// unlink the account. Stores that are not connected are passed over, and with none connected the
// defaults stay untouched.
void DropboxLinkingUtil::stopDropboxContext() {
    platform::assertMainQueue();
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableDropboxFileContexts()) {
        if (!store->isConnectedToRemoteServer()) continue;
        CoordinationManager::logOut(store);
        store->setIsConnectedToRemoteServer(false);
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->removeObjectForKey(DropBoxContextObject::kLastIDLinkedKey);
        defaults->synchronize();
        EncFileManagement::persistAppPreferences();
    }
}

// Removes the linked store's files and then opens a store for the same account again. Completes
// with null when no user is linked or no store belongs to that user.
void DropboxLinkingUtil::rebuildDropboxContextWithCompletion(const StoreCompletion& completion) {
    platform::assertMainQueue();
    const auto user = linkedUserID();
    auto store = ContextObjectFactory::currentlyLinkedDropboxContext(user);
    if (!user || !store) {
        if (completion) completion(nullptr);
        return;
    }
    // The user ID is copied into the block because the removal finishes later, when the local
    // variable no longer exists.
    store->removeAllContextFilesDataWithCompletion([user = *user, completion](bool) {
        ContextObjectFactory::fileContextDropboxWithAccountID(user, [completion](std::shared_ptr<ContextObject> reopened) {
            if (completion) completion(std::move(reopened));
        });
    });
}

}  // namespace kestrin
