#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace kestrin {

// The attributes of one result of a metadata query over the cloud
// container, as the query reports them in one pass. An attribute the query
// did not report is empty. A plain value, filled by whichever query runs.
struct iCloudMetadataItem {
    // The downloading status values.
    static constexpr const char* kDownloadingStatusNotDownloaded =
        "NSMetadataUbiquitousItemDownloadingStatusNotDownloaded";
    // A local copy that is not the latest version.
    static constexpr const char* kDownloadingStatusDownloaded = "NSMetadataUbiquitousItemDownloadingStatusDownloaded";
    // A local copy of the latest version.
    static constexpr const char* kDownloadingStatusCurrent = "NSMetadataUbiquitousItemDownloadingStatusCurrent";

    // The path in the container (NSMetadataItemPathKey).
    std::optional<std::string> path;
    // The file (NSMetadataItemURLKey); every result has one.
    std::filesystem::path url;
    // The date of the last content change (NSMetadataItemFSContentChangeDateKey).
    std::optional<platform::Date> contentChangeDate;
    std::optional<std::string> downloadingStatus;
    std::optional<bool> isDownloading;
    std::optional<bool> isUploaded;
    std::optional<bool> isUploading;
    std::optional<bool> hasUnresolvedConflicts;
    // Progress of a running transfer, 0 to 100.
    std::optional<double> percentDownloaded;
    std::optional<double> percentUploaded;

    bool operator==(const iCloudMetadataItem&) const = default;
};

}  // namespace kestrin
