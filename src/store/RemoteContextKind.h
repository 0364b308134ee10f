#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class ContextObject;

// The class side of a remote store kind (CloudKit, iCloud Drive, Dropbox
// accounts): which accounts are registered in the user defaults, how the
// store of an account is made and opened, the start-up launch of every
// registered account and the activation of a new one. A kind derives from
// it, overrides the hooks and is handed to ContextObjectFactory under its
// short-name prefix; its stores answer it from ContextObject::contextClass.
// Main thread.
class RemoteContextKind : public std::enable_shared_from_this<RemoteContextKind> {
public:
    static constexpr const char* kAccountIDAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr std::size_t kAccountIDLength = 15;

    using Completion = std::function<void(bool)>;
    using StoreCompletion = std::function<void(std::shared_ptr<ContextObject>)>;
    using AvailabilityCompletion = std::function<void(bool, std::optional<platform::Error>)>;
    // success, message for the user, the store
    using ActivationCompletion = std::function<void(bool, std::optional<std::string>, std::shared_ptr<ContextObject>)>;

    virtual ~RemoteContextKind() = default;

    // ---- Hooks ----
    // A new store object of the kind for a short name (runs initInfoWithName).
    virtual std::shared_ptr<ContextObject> contextWithName(const std::string& name) const = 0;
    // The user-defaults key of the kind's registration dictionary and the
    // value recorded for a new account; nothing means the kind is not registered.
    virtual std::optional<std::string> contextRegistrationKey() const { return std::nullopt; }
    virtual platform::Value contextRegistrationValue() const { return {}; }
    // Opens the store of a registered account and calls the completion once
    // (base: nothing, the completion is not called).
    virtual void fileContextWithAcountID(const std::string& accountID, const Completion& completion);
    // Creates or opens the store of the account and hands it over (base: nothing).
    virtual void fileContextWithAccountID(const std::string& accountID, const StoreCompletion& completion);
    // Checks that the service can be used and calls the block exactly once
    // (base: nothing, the block is not called).
    virtual void checkAvailability(const AvailabilityCompletion& completion);
    // The open store of the account currently linked (base: none).
    virtual std::shared_ptr<ContextObject> availableContext() const { return nullptr; }
    // A new account identifier: 15 characters of kAccountIDAlphabet, none
    // already registered for the kind. Dropbox uses the linked user instead.
    virtual std::string getNewAccountID() const;
    // Reports an availability failure to the activation's caller.
    virtual void manageError(const platform::Error& error, const ActivationCompletion& completion) const;
    // Opens every registered store of the kind, then calls the completion.
    virtual void launchAllAvailableFileContextCompletion(const Completion& completion);

    // ---- Built on the hooks ----
    // The registered account identifiers (keys of the registration dictionary).
    std::vector<std::string> registeredAccountIDs() const;
    // Adds the account with the kind's value (an existing entry is kept) /
    // removes it (an empty dictionary stays); the defaults are synchronised.
    void registerAccountID(const std::string& accountID) const;
    void unregisterAccountID(const std::string& accountID) const;
    // Opens the stores of the identifiers one after another, last identifier
    // first, and calls the completion with YES after the first one called back.
    void launchContexts(std::vector<std::string> accountIDs, const Completion& completion);
    // Creates or reconnects the kind's store: availability check, then the
    // linked store or a new account's store, linked; the completion gets YES,
    // no message and the store, or NO, a message and no store.
    void activateWithCompletion(const ActivationCompletion& completion);
};

}  // namespace kestrin
