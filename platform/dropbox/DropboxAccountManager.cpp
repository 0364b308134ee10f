/*
 * Links the app to at most one account and carries that link across launches through the keychain.
 * A link request stores a random state and shows the screen, whose answer signs in with the
 * service's accounts and becomes a callback URL; handleOpenURL checks that URL against the stored
 * state before it keeps the credential. Unlinking comes back through the handler that makeAccount
 * gives each account, and ends in forget. managerMutex guards the process-wide manager and
 * presenter, mutex_ the state of one manager.
 */
#include "platform/dropbox/DropboxAccountManager.h"

#include <algorithm>
#include <random>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dropbox/DropboxAccounts.h"
#include "platform/dropbox/DropboxCallbackURL.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/security/Keychain.h"

namespace platform {

namespace {

std::mutex managerMutex;
std::shared_ptr<DropboxAccountManager>& sharedManagerSlot() {
    static std::shared_ptr<DropboxAccountManager> manager;
    return manager;
}

DropboxAccountManager::AuthorizationPresenter& presenterSlot() {
    static DropboxAccountManager::AuthorizationPresenter presenter;
    return presenter;
}

// Gives 32 hexadecimal digits, 128 random bits. They need no escaping in the callback URL, whose
// parser takes plain letters and digits.
std::string newState() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string state;
    for (int i = 0; i < 32; ++i) state += kHex[device() % 16];
    return state;
}

}  // namespace

std::shared_ptr<DropboxAccountManager> DropboxAccountManager::make(std::string appKey, std::string appSecret) {
    return std::shared_ptr<DropboxAccountManager>(new DropboxAccountManager(std::move(appKey), std::move(appSecret)));
}

void DropboxAccountManager::restoreLink() {
    // Threads that ask at the same moment wait here for the first one, so none sees a null account
    // while the restore is still running.
    std::call_once(restored_, [this] {
        KeychainQuery query;
        query.service = keychainService();
        KeychainItem item;
        if (Keychain::SecItemCopyMatching(query, &item) != errSecSuccess) return;
        const std::string credential(item.data.begin(), item.data.end());
        std::fill(item.data.begin(), item.data.end(), 0);
        auto accounts = DropboxAccounts::open(DeviceFolder::cloud());
        if (accounts && accounts->accountForCredential(item.account, credential)) {
            auto account = makeAccount(item.account, credential);
            MutexLock lock(mutex_);
            linked_ = std::move(account);
        } else {
            // The service no longer knows the credential: the link is gone.
            Keychain::SecItemDelete(query);
        }
    });
}

DropboxAccountManager::DropboxAccountManager(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)) {}

std::shared_ptr<DropboxAccountManager> DropboxAccountManager::sharedManager() {
    std::lock_guard lock(managerMutex);
    return sharedManagerSlot();
}

void DropboxAccountManager::setSharedManager(std::shared_ptr<DropboxAccountManager> manager) {
    std::lock_guard lock(managerMutex);
    sharedManagerSlot() = std::move(manager);
}

std::string DropboxAccountManager::keychainService() const { return "dropbox." + appKey_; }

std::shared_ptr<DropboxAccount> DropboxAccountManager::linkedAccount() {
    // Comes before the lock, because the restore takes mutex_ itself to store the account.
    restoreLink();
    MutexLock lock(mutex_);
    return linked_;
}

std::string DropboxAccountManager::pendingState() const {
    MutexLock lock(mutex_);
    return pendingState_;
}

std::shared_ptr<DropboxAccount> DropboxAccountManager::makeAccount(const std::string& userID,
                                                                  const std::string& credential) {
    DropboxAccount::Info info;
    if (auto accounts = DropboxAccounts::open(DeviceFolder::cloud()))
        if (auto account = accounts->account(userID))
            info = {account->displayName, account->userName, account->orgName};
    // The manager holds the account and the account holds this handler, so a strong pointer here
    // would be a cycle that keeps both alive. After the manager is gone, the handler does nothing.
    std::weak_ptr<DropboxAccountManager> weak = weak_from_this();
    return std::make_shared<DropboxAccount>(userID, info, credential, [weak](DropboxAccount& account) {
        if (auto manager = weak.lock()) manager->forget(account);
    });
}

void DropboxAccountManager::setAuthorizationPresenter(AuthorizationPresenter presenter) {
    std::lock_guard lock(managerMutex);
    presenterSlot() = std::move(presenter);
}

bool DropboxAccountManager::linkFromController() {
    // The state is stored before the screen is shown, so that an answer can match at once. A
    // second request overwrites it, and the first screen's answer then links nothing.
    const auto state = newState();
    {
        MutexLock lock(mutex_);
        pendingState_ = state;
    }
    const auto appKey = appKey_;
    AuthorizationPresenter presenter;
    {
        // Copied out so that the presenter runs without managerMutex; one that called
        // sharedManager would otherwise lock the same std::mutex twice.
        std::lock_guard lock(managerMutex);
        presenter = presenterSlot();
    }
    // The block holds copies of the state and the key, not the manager, so it may outlive it. A
    // sign-in that fails leaves allowed false, and the screen gets a cancel URL with the same
    // state.
    const bool shown = presenter && presenter([state, appKey](bool allowed, const std::string& userName) {
        DropboxCallbackURL answer;
        answer.state = state;
        if (allowed) {
            auto accounts = DropboxAccounts::open(DeviceFolder::cloud());
            auto granted = accounts ? accounts->authorize(userName) : std::nullopt;
            if (granted) {
                answer.allowed = true;
                answer.userID = granted->first.userID;
                answer.credential = granted->second;
            }
        }
        return answer.text(appKey);
    });
    if (shown) return true;
    // No screen will ever answer this request.
    MutexLock lock(mutex_);
    // Another request may have begun in the meantime, and its state must survive this failure.
    if (pendingState_ == state) pendingState_.clear();
    return false;
}

// True does not mean linked: a stale state, a refusal by the user and a credential the service
// does not know also give true, and leave the current link as it was.
bool DropboxAccountManager::handleOpenURL(const std::string& url) {
    auto answer = DropboxCallbackURL::parse(url, appKey_);
    if (!answer) return false;
    {
        MutexLock lock(mutex_);
        // A callback that does not answer the pending request links nothing.
        if (pendingState_.empty() || answer->state != pendingState_) return true;
        // Cleared under the same lock as the comparison, so a state works once: opening the same
        // URL again finds no pending request.
        pendingState_.clear();
    }
    if (!answer->allowed) return true;
    auto accounts = DropboxAccounts::open(DeviceFolder::cloud());
    if (!accounts || !accounts->accountForCredential(answer->userID, answer->credential)) return true;
    // Must come before the new item is stored: forget deletes the keychain item by service and
    // user identifier, so if the same user links again, a later unlink would remove the new
    // credential. linkedAccount also brings in a link from an earlier launch that was not restored
    // yet.
    if (auto previous = linkedAccount()) previous->unlink();
    KeychainItem item;
    item.service = keychainService();
    item.account = answer->userID;
    item.accessible = kSecAttrAccessibleWhenUnlocked;
    item.data.assign(answer->credential.begin(), answer->credential.end());
    Keychain::addOrReplace(item);
    std::fill(item.data.begin(), item.data.end(), 0);
    auto account = makeAccount(answer->userID, answer->credential);
    std::fill(answer->credential.begin(), answer->credential.end(), '\0');
    {
        MutexLock lock(mutex_);
        linked_ = account;
    }
    notify(account);
    return true;
}

void DropboxAccountManager::forget(DropboxAccount& account) {
    if (auto accounts = DropboxAccounts::open(DeviceFolder::cloud())) accounts->revoke(account.credential());
    KeychainQuery query;
    query.service = keychainService();
    query.account = account.userID();
    Keychain::SecItemDelete(query);
    std::shared_ptr<DropboxAccount> gone;
    {
        MutexLock lock(mutex_);
        // Compared by address, so an account that is no longer the linked one clears nothing and
        // tells no observer. Moving it out leaves linked_ null and keeps the account alive for
        // notify.
        if (linked_.get() == &account) gone = std::move(linked_);
    }
    if (gone) notify(gone);
}

void DropboxAccountManager::addObserver(const void* owner, Observer block) {
    MutexLock lock(mutex_);
    // The owner is just a key and is not dereferenced; a second block for the same owner replaces
    // the first.
    observers_[owner] = std::move(block);
}

void DropboxAccountManager::removeObserver(const void* owner) {
    MutexLock lock(mutex_);
    observers_.erase(owner);
}

void DropboxAccountManager::notify(std::shared_ptr<DropboxAccount> account) {
    std::weak_ptr<DropboxAccountManager> weak = weak_from_this();
    DispatchQueue::main()->async([weak, account] {
        auto manager = weak.lock();
        if (!manager) return;
        std::map<const void*, Observer> observers;
        {
            MutexLock lock(manager->mutex_);
            // Copied when the block runs, so an observer removed before then is not called.
            // Calling from the copy lets an observer add or remove observers without disturbing
            // the loop or meeting a held mutex_.
            observers = manager->observers_;
        }
        for (auto& [owner, block] : observers) block(account);
    });
}

}  // namespace platform
