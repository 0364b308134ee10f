#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace platform {

// Attribute keys of a metadata item (valueForAttribute).
inline constexpr const char* NSMetadataItemPathKey = "kMDItemPath";                  // text: absolute path
inline constexpr const char* NSMetadataItemURLKey = "kMDItemURL";                    // text: absolute path
inline constexpr const char* NSMetadataItemFSNameKey = "kMDItemFSName";              // text: last component
inline constexpr const char* NSMetadataItemDisplayNameKey = "kMDItemDisplayName";    // text: last component
inline constexpr const char* NSMetadataItemFSSizeKey = "kMDItemFSSize";              // number: bytes
inline constexpr const char* NSMetadataItemFSContentChangeDateKey = "kMDItemFSContentChangeDate";  // date
inline constexpr const char* NSMetadataUbiquitousItemDownloadingStatusKey =
    "NSMetadataUbiquitousItemDownloadingStatusKey";  // text: one of the three statuses below
inline constexpr const char* NSMetadataUbiquitousItemIsDownloadingKey = "NSMetadataUbiquitousItemIsDownloadingKey";
inline constexpr const char* NSMetadataUbiquitousItemIsUploadedKey = "NSMetadataUbiquitousItemIsUploadedKey";
inline constexpr const char* NSMetadataUbiquitousItemIsUploadingKey = "NSMetadataUbiquitousItemIsUploadingKey";
inline constexpr const char* NSMetadataUbiquitousItemHasUnresolvedConflictsKey =
    "NSMetadataUbiquitousItemHasUnresolvedConflictsKey";
inline constexpr const char* NSMetadataUbiquitousItemPercentDownloadedKey =
    "NSMetadataUbiquitousItemPercentDownloadedKey";  // number 0 to 100
inline constexpr const char* NSMetadataUbiquitousItemPercentUploadedKey =
    "NSMetadataUbiquitousItemPercentUploadedKey";  // number 0 to 100

// Values of the downloading status.
inline constexpr const char* NSMetadataUbiquitousItemDownloadingStatusNotDownloaded =
    "NSMetadataUbiquitousItemDownloadingStatusNotDownloaded";  // no local copy
inline constexpr const char* NSMetadataUbiquitousItemDownloadingStatusDownloaded =
    "NSMetadataUbiquitousItemDownloadingStatusDownloaded";  // a local copy, not the latest version
inline constexpr const char* NSMetadataUbiquitousItemDownloadingStatusCurrent =
    "NSMetadataUbiquitousItemDownloadingStatusCurrent";  // the latest version is local

// One file of the cloud document container as a metadata query reports it:
// a snapshot taken when the query gathered or updated, never changed after.
// A file that the device knows only from the service (not downloaded) has a
// URL but no file there yet. Immutable; safe to share between threads.
class NSMetadataItem {
public:
    enum class DownloadingStatus { NotDownloaded, Downloaded, Current };

    // What a query reads of one file.
    struct Attributes {
        std::filesystem::path url;         // absolute, inside the local container
        std::string relativePath;          // from the container root, "/" between components
        int64_t size = 0;                  // bytes of the latest version known
        std::optional<Date> contentChangeDate;
        DownloadingStatus downloadingStatus = DownloadingStatus::Current;
        bool isDownloading = false;
        bool isUploaded = false;
        bool isUploading = false;
        bool hasUnresolvedConflicts = false;
        int percentDownloaded = 100;
        int percentUploaded = 0;
    };

    explicit NSMetadataItem(Attributes attributes) : attributes_(std::move(attributes)) {}

    // The attribute's value: a text, number, boolean or date; a null Value
    // for a key the item does not have.
    Value valueForAttribute(const std::string& key) const;

    const Attributes& attributes() const { return attributes_; }
    const std::filesystem::path& url() const { return attributes_.url; }
    // The absolute path, the item's identity across updates.
    std::string path() const { return attributes_.url.string(); }

    // Whether two snapshots of one file differ in anything a query reports.
    bool sameAttributesAs(const NSMetadataItem& other) const;

private:
    Attributes attributes_;
};

}  // namespace platform
