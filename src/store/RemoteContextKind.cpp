/*
 * Keeps a kind's account identifiers as the keys of one user-defaults dictionary and drives the
 * opening and linking of their stores. Start-up launch reads those identifiers and opens the
 * stores in sequence, each callback starting the next. Activation runs as a chain of callbacks:
 * availability, then an existing or new store, then the server link. The kind-specific work sits
 * in virtual hooks, so both chains advance only when a hook calls back.
 */
#include "store/RemoteContextKind.h"

#include <algorithm>
#include <random>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"

namespace kestrin {

namespace {

constexpr const char* kDownloadFailureMessage =
    "Sorry, we were unable to download the information. Please check your internet connectivity.";

}  // namespace

void RemoteContextKind::fileContextWithAcountID(const std::string&, const Completion&) {}

void RemoteContextKind::fileContextWithAccountID(const std::string&, const StoreCompletion&) {}

void RemoteContextKind::checkAvailability(const AvailabilityCompletion&) {}

std::string RemoteContextKind::getNewAccountID() const {
    platform::assertMainQueue();
    // Kept between calls so that the random source is not reopened for each identifier.
    static thread_local std::random_device device;
    const std::string alphabet = kAccountIDAlphabet;
    const std::vector<std::string> taken = registeredAccountIDs();
    // A draw that collides with a registered identifier is thrown away whole and drawn again.
    for (;;) {
        // Both bounds are inclusive, hence the minus one: 36 characters give the indexes 0 to 35.
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::string id;
        for (std::size_t i = 0; i < kAccountIDLength; ++i) id += alphabet[pick(device)];
        if (std::find(taken.begin(), taken.end(), id) == taken.end()) return id;
    }
}

void RemoteContextKind::manageError(const platform::Error& error, const ActivationCompletion& completion) const {
    platform::assertMainQueue();
    if (completion) completion(false, error.localizedDescription(), nullptr);
}

void RemoteContextKind::launchAllAvailableFileContextCompletion(const Completion& completion) {
    platform::assertMainQueue();
    launchContexts(registeredAccountIDs(), completion);
}

std::vector<std::string> RemoteContextKind::registeredAccountIDs() const {
    platform::assertMainQueue();
    std::vector<std::string> ids;
    auto key = contextRegistrationKey();
    if (!key) return ids;
    platform::Value stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(*key);
    // A missing entry, or one that is not a dictionary, yields an empty list.
    if (const auto* dict = stored.dictionary())
        for (const auto& [id, value] : *dict) ids.push_back(id);
    return ids;
}

void RemoteContextKind::registerAccountID(const std::string& accountID) const {
    platform::assertMainQueue();
    auto key = contextRegistrationKey();
    if (!key) return;
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    platform::Value stored = defaults->objectForKey(*key);
    platform::Value::Dictionary dict;
    if (const auto* existing = stored.dictionary()) {
        // Returning before the write keeps the value recorded earlier for this account.
        if (existing->count(accountID)) return;
        // The stored dictionary is read-only here, so a copy is changed and written back whole;
        // the other accounts must be in it or they would be lost.
        dict = *existing;
    }
    dict[accountID] = contextRegistrationValue();
    defaults->setObject(platform::Value(std::move(dict)), *key);
    defaults->synchronize();
}

void RemoteContextKind::unregisterAccountID(const std::string& accountID) const {
    platform::assertMainQueue();
    auto key = contextRegistrationKey();
    if (!key) return;
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    platform::Value stored = defaults->objectForKey(*key);
    platform::Value::Dictionary dict;
    if (const auto* existing = stored.dictionary()) dict = *existing;
    // Erasing an unknown identifier does nothing, and the dictionary is still written back.
    dict.erase(accountID);
    defaults->setObject(platform::Value(std::move(dict)), *key);
    defaults->synchronize();
}

// Each round takes one identifier off the list and passes the rest to the next round. With A, B
// and C, it opens C, then B, then A, and the empty list then ends the chain with YES.
void RemoteContextKind::launchContexts(std::vector<std::string> accountIDs, const Completion& completion) {
    platform::assertMainQueue();
    if (accountIDs.empty()) {
        if (completion) completion(true);
        return;
    }
    const std::string last = accountIDs.back();
    accountIDs.pop_back();
    // The callback may run after the caller has let go of the kind, so it holds a strong
    // reference. This requires the kind to be owned by a shared_ptr.
    auto self = shared_from_this();
    // The result is ignored, so one store that fails to open does not hold back the others. An
    // override must call back on failure too, because the next account waits for it.
    fileContextWithAcountID(last, [self, rest = std::move(accountIDs), completion](bool) mutable {
        self->launchContexts(std::move(rest), completion);
    });
}

void RemoteContextKind::activateWithCompletion(const ActivationCompletion& completion) {
    platform::assertMainQueue();
    auto self = shared_from_this();
    // Common end of both linking paths: a failed link drops the store and gives the general
    // download message instead.
    auto finish = [completion](bool linked, const std::shared_ptr<ContextObject>& store) {
        if (!completion) return;
        if (linked)
            completion(true, std::nullopt, store);
        else
            completion(false, platform::NSLocalizedString(kDownloadFailureMessage), nullptr);
    };
    DDLogInfo("STEP 1");
    checkAvailability([self, completion, finish](bool available, std::optional<platform::Error> error) {
        if (!available) {
            // Goes to manageError rather than finish, so that a kind can choose how its own
            // availability error is reported. A missing error is replaced by a default one.
            self->manageError(error.value_or(platform::Error()), completion);
            return;
        }
        DDLogInfo("STEP 2");
        // An already open store is linked again, and no new account identifier is drawn.
        if (auto store = self->availableContext()) {
            // Capturing the store keeps it alive until the link answers and lets finish hand it
            // over.
            store->connectedToRemoteServerWithcompletion([store, finish](bool linked) { finish(linked, store); });
            return;
        }
        const std::string accountID = self->getNewAccountID();
        self->fileContextWithAccountID(accountID, [finish](std::shared_ptr<ContextObject> store) {
            DDLogInfo("STEP 3");
            // Without a store there is nothing to link, so the activation ends as a failed one.
            if (!store) return finish(false, nullptr);
            store->connectedToRemoteServerWithcompletion([store, finish](bool linked) {
                DDLogInfo("STEP 4");
                finish(linked, store);
            });
        });
    });
}

}  // namespace kestrin
