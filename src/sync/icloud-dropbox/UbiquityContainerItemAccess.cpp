/*
 * Answers questions about single container files, asking the agent source for a sync agent at each
 * call so that none is kept in between. Downloads and evictions go straight to that agent. A
 * resource value is found by building the file's whole set of cloud values, from the agent's
 * record and the local copy together, and then picking one by its key.
 */
#include "sync/icloud-dropbox/UbiquityContainerItemAccess.h"

#include <system_error>

#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquityItemAttributes.h"
#include "platform/ubiquity/UbiquityLocalScan.h"
#include "platform/ubiquity/UbiquityRelativePath.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// Links are resolved in the part of the path that exists and the rest is kept, so a missing folder
// is no error. Failures give an empty path instead of an exception.
fs::path resolved(const fs::path& path) {
    std::error_code code;
    auto out = fs::weakly_canonical(fs::absolute(path, code), code);
    return code ? fs::path() : out;
}

// A status other than Current or Downloaded reads as "NotDownloaded".
const char* statusText(platform::NSMetadataItem::DownloadingStatus status) {
    using Status = platform::NSMetadataItem::DownloadingStatus;
    return status == Status::Current ? "Current" : status == Status::Downloaded ? "Downloaded" : "NotDownloaded";
}

void setError(platform::Error* error, platform::UbiquityErrorCode code, const std::string& text) {
    if (error) *error = platform::Error::withDescription(platform::kUbiquityErrorDomain, code, text);
}

}  // namespace

UbiquityContainerItemAccess::UbiquityContainerItemAccess(AgentSource agent) : agent_(std::move(agent)) {}

bool UbiquityContainerItemAccess::startDownloading(const fs::path& url, platform::Error* error) {
    // An empty source counts as having no agent, and the check of `agent` below keeps a null one
    // from being called.
    const auto agent = agent_ ? agent_(error) : nullptr;
    return agent && agent->startDownloadingUbiquitousItemAtURL(url, error);
}

bool UbiquityContainerItemAccess::evict(const fs::path& url, platform::Error* error) {
    const auto agent = agent_ ? agent_(error) : nullptr;
    return agent && agent->evictUbiquitousItemAtURL(url, error);
}

std::optional<platform::Value> UbiquityContainerItemAccess::resourceValue(const fs::path& url, const std::string& key,
                                                                          platform::Error* error) const {
    const auto agent = agent_ ? agent_(error) : nullptr;
    if (!agent) return std::nullopt;
    const auto values = resourceValues(*agent, url);
    if (!values) {
        // The same error covers a folder, a path outside the container and an unknown file, since
        // resourceValues answers nullopt for each.
        setError(error, platform::UbiquityErrorNotFound, "The container holds no such file: " + url.string());
        return std::nullopt;
    }
    for (const auto& [name, value] : *values)
        if (name == key) return value;
    // The file was found here, so its own code lets a caller tell a wrong key from a missing file.
    setError(error, platform::UbiquityErrorRefusedPath, "Unknown resource key: " + key);
    return std::nullopt;
}

std::optional<UbiquityContainerItemAccess::ResourceValues> UbiquityContainerItemAccess::resourceValues(
    const platform::UbiquitySyncAgent& agent, const fs::path& url) {
    std::error_code code;
    // A missing file is not refused here: it may be known to the agent without a local copy. A
    // link to a folder counts as a folder.
    if (fs::is_directory(url, code)) return std::nullopt;
    // The agent names its files by their path below its folder; a path below
    // that folder resolved counts too (the file's own link is not followed).
    auto relativePath = platform::UbiquityRelativePath::relativeTo(agent.containerURL(), url);
    // With a container /a/box that is a link to /b/box, the url /b/box/x.txt is not below the
    // first form but gives x.txt against the resolved one.
    if (!relativePath) relativePath = platform::UbiquityRelativePath::relativeTo(resolved(agent.containerURL()), url);
    if (!relativePath || relativePath->empty()) return std::nullopt;
    const fs::path container = agent.containerURL();
    // `entry` points into this map, so `known` must stay in scope until the attributes are made.
    const auto known = agent.knownFiles();
    const auto found = known ? known->find(*relativePath) : decltype(known->end()){};
    const platform::UbiquitySyncAgent::KnownFile* entry = known && found != known->end() ? &found->second : nullptr;
    platform::UbiquityLocalScan::LocalFile local;
    // The local copy is looked up below the container as the agent names it, not by `url`, so both
    // sources describe the same relative path.
    const bool hasLocal = platform::UbiquityLocalScan::stat(container / *relativePath, local);
    const auto attributes = platform::UbiquityItemAttributes::make(container, *relativePath, entry,
                                                                   hasLocal ? &local : nullptr);
    if (!attributes) return std::nullopt;
    // resourceValue searches this list, so a key missing here is refused there as unknown.
    return ResourceValues{
        {kDownloadingStatusKey, platform::Value(statusText(attributes->downloadingStatus))},
        {kIsDownloadingKey, platform::Value(attributes->isDownloading)},
        {kIsUploadedKey, platform::Value(attributes->isUploaded)},
        {kIsUploadingKey, platform::Value(attributes->isUploading)},
        {kHasUnresolvedConflictsKey, platform::Value(attributes->hasUnresolvedConflicts)},
    };
}

}  // namespace kestrin
