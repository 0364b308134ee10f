#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "store/RemoteContextKind.h"
#include "sync/icloud-dropbox/IcloudContextObject.h"

namespace kestrin {

// The class side of the iCloud Drive store kind: one store per iCloud
// account that was ever linked, registered under "iCloudUbiquityTokens" with
// the archive of the account's identity token. Its stores get their engines
// from the engine services it was made with. Opening the registered stores at
// start-up first checks the iCloud account. Main thread.
class IcloudContextKind : public RemoteContextKind {
public:
    using ContainerCompletion = std::function<void(std::optional<std::filesystem::path>)>;

    IcloudContextKind(IcloudContextObject::EngineServices engineServices,
                      IcloudContextObject::LocalChangeMaker localChanges);

    // Resolves the app's container off the main thread and records its root
    // for the engines (none without an account); the block runs on the main
    // queue, at once when no account is signed in.
    static void getICloudURLwithCompletion(ContainerCompletion completion);

    std::shared_ptr<ContextObject> contextWithName(const std::string& name) const override;
    std::optional<std::string> contextRegistrationKey() const override;
    platform::Value contextRegistrationValue() const override;
    void fileContextWithAcountID(const std::string& accountID, const Completion& completion) override;
    void fileContextWithAccountID(const std::string& accountID, const StoreCompletion& completion) override;
    // NO at once without an account; else YES exactly when the container resolves.
    void checkAvailability(const AvailabilityCompletion& completion) override;
    // The open store of the account registered for the current token.
    std::shared_ptr<ContextObject> availableContext() const override;
    void manageError(const platform::Error& error, const ActivationCompletion& completion) const override;
    // The account check, then every registered store (full store names read as account IDs).
    void launchAllAvailableFileContextCompletion(const Completion& completion) override;

private:
    IcloudContextObject::EngineServices engineServices_;
    IcloudContextObject::LocalChangeMaker localChanges_;
};

}  // namespace kestrin
