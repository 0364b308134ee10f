#pragma once

#include <memory>

#include "sync/icloud-dropbox/iCloudFileVersions.h"

namespace platform {
class UbiquitySyncAgent;
}

namespace kestrin {

// The versions and downloads of the device's copy of the cloud container:
// conflict versions are the platform's file versions kept beside each file,
// downloads are asked of the container's sync agent. A version's date is
// when its copy was put beside the file; its device is the one that wrote it
// as the service records it, or "another device" when that is not known.
// Safe on any thread.
class UbiquityFileVersions : public iCloudFileVersions {
public:
    static constexpr const char* kUnknownDeviceName = "another device";

    // Downloads go to `agent`; without one they are refused.
    explicit UbiquityFileVersions(std::shared_ptr<platform::UbiquitySyncAgent> agent);

    // Nothing when the file has no versions kept at all (so none to remove).
    std::optional<std::vector<ConflictVersion>> unresolvedConflictVersionsOfItemAtURL(
        const std::filesystem::path& url) override;
    // NO when the version is not among the file's unresolved ones.
    bool markResolved(const std::filesystem::path& url, const ConflictVersion& version) override;
    bool removeOtherVersionsOfItemAtURL(const std::filesystem::path& url) override;
    bool startDownloadingUbiquitousItemAtURL(const std::filesystem::path& url) override;

private:
    std::shared_ptr<platform::UbiquitySyncAgent> agent_;
};

}  // namespace kestrin
