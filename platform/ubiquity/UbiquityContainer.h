#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

class UbiquitySyncAgent;

// Errors of the cloud document container.
inline constexpr const char* kUbiquityErrorDomain = "NSUbiquityErrorDomain";
enum UbiquityErrorCode : long {
    UbiquityErrorNoAccount = 4352,         // no cloud account is signed in
    UbiquityErrorNetworkUnavailable = 4353,  // the device's network switch is off
    UbiquityErrorDamagedJournal = 4354,    // a journal could not be read; kept aside
    UbiquityErrorRefusedPath = 4355,       // a path outside the container or not allowed in it
    UbiquityErrorTooLarge = 4356,          // a file over the size limit
    UbiquityErrorNotFound = 4357,          // the service holds no such file
    UbiquityErrorNotUploaded = 4358,       // an eviction of a file not uploaded yet
    UbiquityErrorStorage = 4359,           // the service's or the device's storage failed
};

// The app's cloud document container. The service copy lives in the shared
// cloud folder, one per account ("ubiquity/<account>/<identifier>"); each
// device works on its own copy in its device folder
// ("Library/Ubiquity/<identifier>", the dots of the identifier as "~"),
// which the process's sync agent keeps in step. Whether an account is signed
// in comes from the device settings ("iCloudAccountAvailable").
class UbiquityContainer {
public:
    static constexpr const char* kContainerIdentifier = "iCloud.com.tarsell.kestrin";

    // Whether this device has a cloud account signed in.
    static bool isAccountAvailable();
    // The identity of the signed-in account (the device settings' account
    // name, "iCloudAccountName"), the same on every device of that account;
    // nullopt when signed out.
    static std::optional<Bytes> ubiquityIdentityToken();
    // A folder name for an account identity: a digest, whatever characters
    // the name holds.
    static std::string accountFolderName(const Bytes& identity);

    // The service copy of the container for the signed-in account; nullopt
    // with the error when signed out.
    static std::optional<std::filesystem::path> serviceFolder(Error* error = nullptr);
    // This device's copy of the container and its journal's folder (not created).
    static std::filesystem::path localFolder();
    static std::filesystem::path localStateFolder();

    // The process's sync agent, started on first use; nullptr with the error
    // when signed out or when it cannot start.
    static std::shared_ptr<UbiquitySyncAgent> sharedAgent(Error* error = nullptr);
    // Stops the process's agent (after its last uploads) and forgets it, so
    // that the next use starts one for the device folder of that time.
    static void stopSharedAgent();

    // The container's local URL, resolved on a background queue (starting
    // the agent); `completion` runs on the main queue with the URL, or
    // nullopt when no account is signed in or the identifier is not this
    // app's container.
    static void URLForUbiquityContainerIdentifier(
        const std::string& identifier, std::function<void(std::optional<std::filesystem::path>)> completion);

    // The container's "Documents" folder in this device's copy, created
    // owner-only when missing, with the agent started so that what is put
    // there reaches the service; nullopt with the error when no account is
    // signed in or the folder cannot be made.
    static std::optional<std::filesystem::path> documentsFolder(Error* error = nullptr);
};

}  // namespace platform
