/*
 * Lists the conflict versions kept beside a container file, marks them resolved, removes them, and
 * starts downloads. A listed version carries its copy's path, date and device name but no handle
 * on the platform's version, so marking one reads the unresolved versions again and matches by
 * path. The agent serves the downloads alone. Platform errors are logged here, and callers see
 * only false.
 */
#include "sync/icloud-dropbox/UbiquityFileVersions.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/foundation/NSFileVersion.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// When the version's copy was written; now when it cannot be read.
platform::Date dateOfVersionFile(const fs::path& file) {
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    if (error) return platform::Date::now();
    // The file clock may count from another epoch than 1970, so the time is converted before its
    // seconds are taken; the double keeps the fractions.
    const auto system = std::chrono::file_clock::to_sys(written);
    return platform::Date::fromTimeIntervalSince1970(
        std::chrono::duration<double>(system.time_since_epoch()).count());
}

}  // namespace

UbiquityFileVersions::UbiquityFileVersions(std::shared_ptr<platform::UbiquitySyncAgent> agent)
    : agent_(std::move(agent)) {}

std::optional<std::vector<iCloudFileVersions::ConflictVersion>>
UbiquityFileVersions::unresolvedConflictVersionsOfItemAtURL(const fs::path& url) {
    // Most files have no versions at all: nothing to resolve, nothing to
    // remove, told by one look at where they would be kept.
    struct stat folder {};
    // Only ENOENT proves that there are no versions; after another failure, such as EACCES, the
    // full listing is still asked. Nullopt thus differs from an empty list, which means that the
    // folder may hold versions but none is unresolved.
    if (::lstat(platform::NSFileVersion::versionsFolderOfItemAtURL(url).c_str(), &folder) != 0 && errno == ENOENT)
        return std::nullopt;
    std::vector<ConflictVersion> versions;
    for (const auto& version : platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url))
        versions.push_back({version.URL(), dateOfVersionFile(version.URL()),
                             version.localizedNameOfSavingComputer().value_or(kUnknownDeviceName)});
    return versions;
}

bool UbiquityFileVersions::markResolved(const fs::path& url, const ConflictVersion& version) {
    for (auto& candidate : platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url)) {
        // The path of the version's copy is its identity here. A version resolved or removed since
        // it was listed matches nothing, and the answer is false without a log entry.
        if (candidate.URL() != version.file) continue;
        platform::Error error;
        if (candidate.setResolved(true, &error)) return true;
        DDLogError("A conflict version of {} could not be marked resolved: {}", url.string(),
                   error.localizedDescription());
        return false;
    }
    return false;
}

bool UbiquityFileVersions::removeOtherVersionsOfItemAtURL(const fs::path& url) {
    platform::Error error;
    if (platform::NSFileVersion::removeOtherVersionsOfItemAtURL(url, &error)) return true;
    DDLogError("The other versions of {} could not be removed: {}", url.string(), error.localizedDescription());
    return false;
}

bool UbiquityFileVersions::startDownloadingUbiquitousItemAtURL(const fs::path& url) {
    if (!agent_) return false;
    platform::Error error;
    if (agent_->startDownloadingUbiquitousItemAtURL(url, &error)) return true;
    // A refusal is logged as information, not as an error; without an agent nothing is logged.
    DDLogInfo("The download of {} was refused: {}", url.string(), error.localizedDescription());
    return false;
}

}  // namespace kestrin
