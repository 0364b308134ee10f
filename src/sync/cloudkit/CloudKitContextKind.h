#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/RemoteContextKind.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "sync/cloudkit/CloudKitContextObject.h"

namespace kestrin {

// The class side of the CloudKit store kind: one store per cloud account,
// registered under "cloudKitAllContextTokens" with the archive of the
// account's identity token. Its stores get their engines from the engine
// services it was made with; the availability check sets the zone up with a
// short-lived record manager of those services. Opening the registered
// stores at start-up first checks the cloud account. Main thread.
class CloudKitContextKind : public RemoteContextKind {
public:
    explicit CloudKitContextKind(CloudKitContextObject::EngineServices engineServices);

    std::shared_ptr<ContextObject> contextWithName(const std::string& name) const override;
    std::optional<std::string> contextRegistrationKey() const override;
    platform::Value contextRegistrationValue() const override;
    void fileContextWithAcountID(const std::string& accountID, const Completion& completion) override;
    void fileContextWithAccountID(const std::string& accountID, const StoreCompletion& completion) override;
    // NO at once without a cloud account; else the zone and subscription set-up's answer.
    void checkAvailability(const AvailabilityCompletion& completion) override;
    // The open store of the signed-in cloud account.
    std::shared_ptr<ContextObject> availableContext() const override;
    void manageError(const platform::Error& error, const ActivationCompletion& completion) const override;
    void launchAllAvailableFileContextCompletion(const Completion& completion) override;

private:
    CloudKitContextObject::EngineServices engineServices_;
};

}  // namespace kestrin
