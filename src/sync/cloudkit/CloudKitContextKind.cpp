/*
 * Makes, finds and opens CloudKit stores, mostly by passing the work on to the store factory, the
 * context utilities and the base class. The account's identity token ties the steps together:
 * contextRegistrationValue archives it, and availableContext later matches the current token
 * against the registered archives to find the account and then its store.
 */
#include "sync/cloudkit/CloudKitContextKind.h"

#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "sync/cloudkit/CloudKitContextUtils.h"

namespace kestrin {

CloudKitContextKind::CloudKitContextKind(CloudKitContextObject::EngineServices engineServices)
    : engineServices_(std::move(engineServices)) {}

std::shared_ptr<ContextObject> CloudKitContextKind::contextWithName(const std::string& name) const {
    // shared_from_this gives a pointer to const in this const method, while the store takes a
    // mutable kind, hence the cast. The store gets its own copy of the services callback and calls
    // it only when it makes an engine.
    auto store = std::make_shared<CloudKitContextObject>(
        std::const_pointer_cast<RemoteContextKind>(shared_from_this()), engineServices_);
    store->initInfoWithName(name);
    return store;
}

std::optional<std::string> CloudKitContextKind::contextRegistrationKey() const {
    return std::string(CloudKitContextUtils::kAllContextTokensKey);
}

platform::Value CloudKitContextKind::contextRegistrationValue() const {
    return platform::Value(CloudKitContextUtils::archivedToken(CloudKitContextUtils::ubiquityIdentityToken()));
}

void CloudKitContextKind::fileContextWithAcountID(const std::string& accountID, const Completion& completion) {
    fileContextWithAccountID(accountID, [completion](std::shared_ptr<ContextObject> store) {
        if (completion) completion(store != nullptr);
    });
}

void CloudKitContextKind::fileContextWithAccountID(const std::string& accountID, const StoreCompletion& completion) {
    ContextObjectFactory::fileContextCloudKitWithAccountID(accountID, completion);
}

void CloudKitContextKind::checkAvailability(const AvailabilityCompletion& completion) {
    platform::assertMainQueue();
    if (!CloudKitContextUtils::isiCloudAvailable()) {
        if (completion) completion(false, std::nullopt);
        return;
    }
    // Kept alive by the set-up's completion until it answers.
    auto manager = std::make_shared<AAPLCloudManager>(engineServices_().cloud);
    manager->initCloudKitWithCompletion([manager, completion](bool ok, std::optional<platform::Error> error) {
        if (completion) completion(ok, std::move(error));
    });
}

std::shared_ptr<ContextObject> CloudKitContextKind::availableContext() const {
    platform::assertMainQueue();
    auto token = CloudKitContextUtils::ubiquityIdentityToken();
    if (!token) return nullptr;
    auto accountID = CloudKitContextUtils::cloudKitAccountIDForUbiquityToken(*token);
    // An account ID comes back only for a token already in the registry, so a signed-in account
    // that was never registered ends in null here.
    if (!accountID) return nullptr;
    return ContextManagement::sharedInstance()->availableContextWithName(
        CloudKitContextUtils::cloudKitCompleteContextNameWithAccountID(*accountID));
}

void CloudKitContextKind::manageError(const platform::Error& error, const ActivationCompletion& completion) const {
    // The activation hands an empty error when the check found no cloud account.
    const bool noError = error.domain.empty() && error.code == 0;
    // Both parts must be blank: an empty domain with code 0 becomes no error and gets the settings
    // advice, while an empty domain with code 5 stays an error and gets the download failure text.
    CloudKitContextObject::manageError(noError ? std::nullopt : std::optional<platform::Error>(error),
                                       [completion](bool ok, const std::string& message) {
                                           if (completion) completion(ok, message, nullptr);
                                       });
}

void CloudKitContextKind::launchAllAvailableFileContextCompletion(const Completion& completion) {
    platform::assertMainQueue();
    // Must run before the base class opens the registered stores: it may switch CloudKit off and
    // drop the link of an account that has changed.
    CloudKitContextUtils::manageiCloudAvailabilityAndAccountChange();
    RemoteContextKind::launchAllAvailableFileContextCompletion(completion);
}

}  // namespace kestrin
