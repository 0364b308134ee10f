#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace kestrin {

// What the container's versions and transfers offer the synchronisation:
// the unresolved conflict versions of a file (each still encrypted as it was
// written, with its date and the device that wrote it), their resolution,
// the clean-up of every version but the current file, and a download
// request. Implemented over the platform's cloud container.
class iCloudFileVersions {
public:
    struct ConflictVersion {
        // Where the version's content is.
        std::filesystem::path file;
        platform::Date modificationDate;
        // The name of the device that wrote it.
        std::string deviceName;
    };

    virtual ~iCloudFileVersions() = default;

    // The unresolved conflict versions of the file; nothing when the
    // platform gives no list, or the file has no other version to remove.
    virtual std::optional<std::vector<ConflictVersion>> unresolvedConflictVersionsOfItemAtURL(
        const std::filesystem::path& url) = 0;
    // Marks the version resolved; NO when it could not be.
    virtual bool markResolved(const std::filesystem::path& url, const ConflictVersion& version) = 0;
    // Removes every version of the file but the current one; NO on failure.
    virtual bool removeOtherVersionsOfItemAtURL(const std::filesystem::path& url) = 0;
    // Asks for the file to be downloaded; NO when refused.
    virtual bool startDownloadingUbiquitousItemAtURL(const std::filesystem::path& url) = 0;
};

}  // namespace kestrin
