/*
 * Makes, opens and finds the stores that belong to Dropbox accounts, and starts the linking of an
 * account when none is linked. The linked account decides the outcome: its user ID names a new
 * store, selects the store to be connected on opening and finds the one already available. Opening
 * is passed to the store factory, which answers through a callback.
 */
#include "sync/icloud-dropbox/DropboxContextKind.h"

#include "platform/dropbox/DropboxAccount.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "sync/icloud-dropbox/DropBoxContextObject.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"

namespace kestrin {

std::shared_ptr<ContextObject> DropboxContextKind::contextWithName(const std::string& name) const {
    // The method is const, so shared_from_this() yields a pointer to const and the cast is needed
    // for the store's constructor. The kind must itself be owned by a shared pointer.
    auto store =
        std::make_shared<DropBoxContextObject>(std::const_pointer_cast<RemoteContextKind>(shared_from_this()));
    store->initInfoWithName(name);
    return store;
}

platform::Value DropboxContextKind::contextRegistrationValue() const {
    return platform::Value(DropboxLinkingUtil::linkedUserName().value_or(""));
}

std::string DropboxContextKind::getNewAccountID() const { return DropboxLinkingUtil::linkedUserID().value_or(""); }

void DropboxContextKind::fileContextWithAcountID(const std::string& accountID, const Completion& completion) {
    ContextObjectFactory::fileContextDropboxWithAccountID(accountID, [accountID, completion](
                                                                         std::shared_ptr<ContextObject> store) {
        // With no linked user the comparison is false, so the store is opened without being
        // connected. Capturing the store in the inner callback keeps it alive while it connects.
        if (store && DropboxLinkingUtil::linkedUserID() == accountID) {
            store->connectedToRemoteServerWithcompletion([completion, store](bool) {
                if (completion) completion(true);
            });
            return;
        }
        if (completion) completion(store != nullptr);
    });
}

void DropboxContextKind::fileContextWithAccountID(const std::string& accountID, const StoreCompletion& completion) {
    ContextObjectFactory::fileContextDropboxWithAccountID(accountID, completion);
}

void DropboxContextKind::checkAvailability(const AvailabilityCompletion& completion) {
    if (DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox()) {
        if (completion) completion(true, std::nullopt);
        return;
    }
    DropboxLinkingUtil::linkADropboxAccountFromController(
        [completion](std::shared_ptr<platform::DropboxAccount> account, std::optional<platform::Error> error) {
            // Not linked: the reason is what the user is told.
            const bool linked = account && account->isLinked();
            // An error is passed on only when the account is not linked; an account object alone
            // is not enough.
            if (completion) completion(linked, linked ? std::nullopt : std::move(error));
        });
}

std::shared_ptr<ContextObject> DropboxContextKind::availableContext() const {
    auto linked = DropboxLinkingUtil::linkedUserID();
    // With no linked user there is no ID to search for, so the answer is null.
    if (!linked) return nullptr;
    return ContextManagement::sharedInstance()->availableFileContextDropboxWithAccountID(*linked);
}

}  // namespace kestrin
