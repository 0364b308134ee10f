#include "sync/icloud-dropbox/MetadataItemSync.h"

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <system_error>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerFileCopy.h"
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"
#include "sync/icloud-dropbox/OversizeArrival.h"
#include "sync/icloud-dropbox/RefusedContainerVersion.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// The synchronisation's diagnostic lines go to the console, not to the file
// log. The console is standard error: standard output carries the terminal
// front end's screens. Each line is flushed whole, in one write.
void consoleLine(const std::string& line) { std::cerr << (line + '\n') << std::flush; }

// The item's values that say which document its "file" and "file2" are: the
// device whose key encrypts them and the document's file name.
std::optional<platform::Value> documentIdentity(const fs::path& itemInfo) {
    if (!ContainerFileCopy::isRegularFile(itemInfo)) return std::nullopt;
    auto info = file_structure::coordonateReadDict(itemInfo);
    if (!info || !info->dictionary()) return std::nullopt;
    platform::Value identity;
    for (const char* key : {"ENCRYPT_DEVICE", "ENC_FILE_NAME"})
        if (info->contains(key)) identity.set(key, (*info)[key]);
    return identity;
}

// A container file over the bound of its kind stays out of the store; the
// container's copy is kept aside by a hard link, so that nothing is copied.
bool refusedAsTooLarge(const fs::path& containerFile, const fs::path& storeFile, const ConflictsFolder& conflicts) {
    struct stat info {};
    if (::stat(containerFile.c_str(), &info) != 0) return false;
    const auto written = platform::Date::fromTimeIntervalSince1970(static_cast<double>(info.st_mtim.tv_sec));
    return OversizeArrival(conflicts).refuse(storeFile, static_cast<uint64_t>(info.st_size), written, "too large",
                                             [&](const fs::path& into) {
                                                 return ::link(containerFile.c_str(), into.c_str()) == 0;
                                             });
}

bool namesAnotherDocument(const fs::path& containerFile, const fs::path& storeFile) {
    const auto remote = documentIdentity(containerFile.parent_path() / "item-info.plist");
    if (!remote) return false;
    return documentIdentity(storeFile.parent_path() / "item-info.plist") != remote;
}

}  // namespace

MetadataItemSync::MetadataItemSync(iCloudFileVersions& versions, ConflictsFolder conflicts)
    : versions_(versions), conflicts_(std::move(conflicts)) {}

bool MetadataItemSync::fileExistAndIsDownloaded(const iCloudMetadataItem& item) const {
    const auto& status = item.downloadingStatus;
    if (status == iCloudMetadataItem::kDownloadingStatusNotDownloaded ||
        status == iCloudMetadataItem::kDownloadingStatusDownloaded) {
        consoleLine(*status == iCloudMetadataItem::kDownloadingStatusNotDownloaded
                        ? "MetadataItem not downloaded"
                        : "MetadataItem downloaded but not the last version");
        versions_.startDownloadingUbiquitousItemAtURL(item.url);
        return false;
    }
    return ContainerFileCopy::isRegularFile(item.url);
}

void MetadataItemSync::solveConflictIfNecessary(const iCloudMetadataItem& item) const {
    const auto conflicts = versions_.unresolvedConflictVersionsOfItemAtURL(item.url);
    if (!conflicts) return;
    // Every losing version is kept before any is discarded.
    for (const auto& version : *conflicts)
        if (!conflicts_.keepDiscardedVersion(item.url, version.file, version.modificationDate, version.deviceName))
            return;
    for (const auto& version : *conflicts) versions_.markResolved(item.url, version);
    versions_.removeOtherVersionsOfItemAtURL(item.url);
}

std::optional<fs::path> MetadataItemSync::syncFile(const iCloudMetadataItem& item, const fs::path& storeDirectory,
                                                   StoreCopyPass& pass, bool* refused) const {
    if (refused) *refused = false;
    solveConflictIfNecessary(item);
    const auto local = iCloudPaths::urlIntoContext(item.url, storeDirectory, &pass.knownFolders());
    if (!local) {
        DDLogWarn("No place in the store for the container file {}", item.url.string());
        return std::nullopt;
    }
    if (!fileExistAndIsDownloaded(item)) return std::nullopt;
    if (refusedAsTooLarge(item.url, *local, conflicts_)) return std::nullopt;
    const auto type = iCloudPaths::fileType(*local);
    const bool document = type == FileTypeFileDocument || type == FileTypeFileDocument2;
    std::error_code error;
    if (document && fs::exists(fs::symlink_status(*local, error)) && !ContainerFileCopy::isNewer(item.url, *local) &&
        !namesAnotherDocument(item.url, *local))
        return std::nullopt;
    if (const auto why = RefusedContainerVersion::refusal(item.url, *local)) {
        RefusedContainerVersion::keepAsideAndReport(conflicts_, item.url,
                                                    item.contentChangeDate.value_or(platform::Date::now()), *why);
        if (refused) *refused = true;
        return std::nullopt;
    }
    if (!pass.copy(item.url, *local)) return std::nullopt;
    return local;
}

}  // namespace kestrin
