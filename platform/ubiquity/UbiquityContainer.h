#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

// The app's cloud document container, kept in the shared cloud folder so that
// every simulated device signed in to the account sees the same files. Only
// its "Documents" folder is offered so far. Whether an account is signed in
// comes from the device settings ("iCloudAccountAvailable").
class UbiquityContainer {
public:
    static constexpr const char* kContainerIdentifier = "iCloud.com.tarsell.kestrin";

    // Whether this device has a cloud account signed in.
    static bool isAccountAvailable();
    // The identity of the signed-in account (the device settings' account
    // name, "iCloudAccountName"), the same on every device of that account;
    // nullopt when signed out.
    static std::optional<Bytes> ubiquityIdentityToken();
    // The container's "Documents" folder, created owner-only when missing;
    // nullopt with the error when no account is signed in or the folder
    // cannot be made.
    static std::optional<std::filesystem::path> documentsFolder(Error* error = nullptr);
};

}  // namespace platform
