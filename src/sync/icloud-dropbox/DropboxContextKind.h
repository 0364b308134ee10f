#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/ContextObjectFactory.h"
#include "store/RemoteContextKind.h"

namespace kestrin {

// The class side of the Dropbox store kind: one store per linked account,
// named by the account's user identifier and registered under
// "DropboxAccountIDS" with the account's user name. Only the store of the
// linked account is connected. Main queue.
class DropboxContextKind : public RemoteContextKind {
public:
    std::shared_ptr<ContextObject> contextWithName(const std::string& name) const override;
    std::optional<std::string> contextRegistrationKey() const override {
        return std::string(ContextObjectFactory::kDropboxAccountIDSKey);
    }
    platform::Value contextRegistrationValue() const override;
    // The linked user ("" when none).
    std::string getNewAccountID() const override;
    // Opens the account's store; the linked account's store is connected first.
    void fileContextWithAcountID(const std::string& accountID, const Completion& completion) override;
    void fileContextWithAccountID(const std::string& accountID, const StoreCompletion& completion) override;
    // YES at once while linked; otherwise the client's authorisation screen,
    // and YES once the account is linked (NO when the user cancelled).
    void checkAvailability(const AvailabilityCompletion& completion) override;
    std::shared_ptr<ContextObject> availableContext() const override;
};

}  // namespace kestrin
