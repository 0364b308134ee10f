#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {

class CKDatabase;

// A container of the cloud record service, opened by its identifier. Its
// data lives in the shared cloud folder, one folder per signed-in account
// and container, so that every device of the account on this machine shares
// it. Opening asks nothing of the service.
class CKContainer {
public:
    // The container of that identifier (one instance per identifier).
    static std::shared_ptr<CKContainer> containerWithIdentifier(const std::string& identifier);

    const std::string& containerIdentifier() const { return identifier_; }
    // The private database of the signed-in account.
    std::shared_ptr<CKDatabase> privateCloudDatabase() const { return privateDatabase_; }

    // The container's folder for the account signed in now; nullopt with
    // "CKErrorDomain" 9 when none is, 12 for an identifier that cannot name
    // a folder.
    std::optional<std::filesystem::path> folder(Error* error = nullptr) const { return folderFor(identifier_, error); }
    static std::optional<std::filesystem::path> folderFor(const std::string& identifier, Error* error = nullptr);

    explicit CKContainer(std::string identifier);

private:
    std::string identifier_;
    std::shared_ptr<CKDatabase> privateDatabase_;
};

}  // namespace platform
