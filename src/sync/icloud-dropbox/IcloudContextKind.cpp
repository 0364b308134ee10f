/*
 * Ties stores kept in iCloud Drive to the account signed in on the device. The account's ubiquity
 * token is the starting point: it decides whether the container is looked up, it is the value
 * registered for the account, and it leads to the account ID from which a store's full name is
 * built. Container look-ups leave their outcome in the shared key management object as well as
 * handing it to the caller. The look-up, the availability check, the search for the available
 * store and the launch must be called on the main queue.
 */
#include "sync/icloud-dropbox/IcloudContextKind.h"

#include <utility>

#include "crypto/iCloudKeyManagement.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"

namespace kestrin {

IcloudContextKind::IcloudContextKind(IcloudContextObject::EngineServices engineServices,
                                     IcloudContextObject::LocalChangeMaker localChanges)
    : engineServices_(std::move(engineServices)), localChanges_(std::move(localChanges)) {}

void IcloudContextKind::getICloudURLwithCompletion(ContainerCompletion completion) {
    platform::assertMainQueue();
    const auto token = ICloudContextUtils::ubiquityIdentityToken();
    if (!token) {
        // Without an account the recorded path is cleared, so that no earlier container stays in
        // use, and the completion runs before this method returns.
        iCloudKeyManagement::sharedInstance()->setICloudPath(std::nullopt, platform::Value());
        if (completion) completion(std::nullopt);
        return;
    }
    platform::UbiquityContainer::URLForUbiquityContainerIdentifier(
        platform::UbiquityContainer::kContainerIdentifier,
        [token, completion = std::move(completion)](std::optional<std::filesystem::path> url) {
            iCloudKeyManagement::sharedInstance()->setICloudPath(
                url ? std::optional<std::string>(url->string()) : std::nullopt, platform::Value(*token));
            if (completion) completion(url);
        });
}

std::shared_ptr<ContextObject> IcloudContextKind::contextWithName(const std::string& name) const {
    // shared_from_this() needs this object to be owned by a shared_ptr already. In a const method
    // it yields a pointer to const, hence the cast.
    auto store = std::make_shared<IcloudContextObject>(std::const_pointer_cast<RemoteContextKind>(shared_from_this()),
                                                       engineServices_, localChanges_);
    store->initInfoWithName(name);
    return store;
}

std::optional<std::string> IcloudContextKind::contextRegistrationKey() const {
    return std::string(ICloudContextUtils::kUbiquityTokensKey);
}

platform::Value IcloudContextKind::contextRegistrationValue() const {
    return platform::Value(ICloudContextUtils::archivedToken(ICloudContextUtils::ubiquityIdentityToken()));
}

void IcloudContextKind::fileContextWithAcountID(const std::string& accountID, const Completion& completion) {
    fileContextWithAccountID(accountID, [completion](std::shared_ptr<ContextObject> store) {
        if (completion) completion(store != nullptr);
    });
}

void IcloudContextKind::fileContextWithAccountID(const std::string& accountID, const StoreCompletion& completion) {
    ContextObjectFactory::fileContextiCloudWithAccountID(accountID, completion);
}

void IcloudContextKind::checkAvailability(const AvailabilityCompletion& completion) {
    platform::assertMainQueue();
    // Being signed in is not enough: the answer is YES only once the container has resolved to a
    // URL, which also records its path. Neither branch passes an error on.
    if (!ICloudContextUtils::isiCloudAvailable()) {
        if (completion) completion(false, std::nullopt);
        return;
    }
    getICloudURLwithCompletion([completion](std::optional<std::filesystem::path> url) {
        if (completion) completion(url.has_value(), std::nullopt);
    });
}

std::shared_ptr<ContextObject> IcloudContextKind::availableContext() const {
    platform::assertMainQueue();
    auto accountID = ICloudContextUtils::iCloudAccountIDForUbiquityToken(ICloudContextUtils::ubiquityIdentityToken());
    if (!accountID) return nullptr;
    return ContextManagement::sharedInstance()->availableContextWithName(
        ICloudContextUtils::iCloudCompleteContextNameWithAccountID(*accountID));
}

void IcloudContextKind::manageError(const platform::Error& error, const ActivationCompletion& completion) const {
    // The activation hands an empty error when the check found no account.
    const bool noError = error.domain.empty() && error.code == 0;
    ICloudContextUtils::manageError(noError ? std::nullopt : std::optional<platform::Error>(error),
                                    [completion](bool ok, const std::string& message) {
                                        if (completion) completion(ok, message, nullptr);
                                    });
}

void IcloudContextKind::launchAllAvailableFileContextCompletion(const Completion& completion) {
    platform::assertMainQueue();
    ICloudContextUtils::manageiCloudAvailabilityAndAccountChange();
    const std::string prefix = ICloudContextUtils::kFullNamePrefix;
    std::vector<std::string> accountIDs;
    for (auto id : registeredAccountIDs()) {
        // Each search restarts at the beginning, so a prefix formed by an erasure goes too: with
        // the prefix "ab", "aabb1" becomes "ab1", then "1". The prefix must not be empty, as it
        // would be found at 0 for ever.
        for (auto at = id.find(prefix); at != std::string::npos; at = id.find(prefix)) id.erase(at, prefix.size());
        accountIDs.push_back(std::move(id));
    }
    launchContexts(std::move(accountIDs), completion);
}

}  // namespace kestrin
