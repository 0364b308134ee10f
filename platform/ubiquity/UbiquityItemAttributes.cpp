#include "platform/ubiquity/UbiquityItemAttributes.h"

namespace platform {

std::optional<NSMetadataItem::Attributes> UbiquityItemAttributes::make(const std::filesystem::path& root,
                                                                       const std::string& relativePath,
                                                                       const UbiquitySyncAgent::KnownFile* known,
                                                                       const UbiquityLocalScan::LocalFile* local) {
    using Status = NSMetadataItem::DownloadingStatus;
    const UbiquityLocalJournal::Entry* entry = known ? &known->entry : nullptr;
    if (!local && (!entry || entry->version == 0)) return std::nullopt;
    // A local copy removed here is gone from the container at once, while
    // its removal waits to go up.
    if (!local && entry->expectsLocalCopy()) return std::nullopt;
    NSMetadataItem::Attributes a;
    a.url = root / relativePath;
    a.relativePath = relativePath;
    if (local) {
        a.size = local->size;
        a.contentChangeDate = Date::fromTimeIntervalSince1970(static_cast<double>(local->modifiedNs) / 1e9);
        const bool asRecorded =
            entry && entry->expectsLocalCopy() && local->sameAs(entry->localModifiedNs, entry->localSize, entry->localInode);
        // A copy edited here (or new) is current and waits to go up; one as
        // recorded is current when it holds the latest version.
        a.isUploaded = asRecorded && entry->version > 0 && entry->localVersion == entry->version;
        a.downloadingStatus =
            asRecorded && entry->localVersion < entry->version ? Status::Downloaded : Status::Current;
        a.hasUnresolvedConflicts = local->hasUnresolvedVersions;
        // A copy that another device's newer version has overtaken is
        // reported with that version's size and date: the file changed.
        if (a.downloadingStatus == Status::Downloaded) {
            a.size = entry->size;
            a.contentChangeDate = Date::fromTimeIntervalSince1970(entry->modified);
        }
    } else {
        a.size = entry->size;
        a.contentChangeDate = Date::fromTimeIntervalSince1970(entry->modified);
        a.isUploaded = true;
        a.downloadingStatus = Status::NotDownloaded;
        a.hasUnresolvedConflicts = !entry->conflicts.empty();
    }
    a.isDownloading = known && known->isDownloading;
    a.percentDownloaded = a.isDownloading ? known->percentDownloaded : (a.downloadingStatus == Status::Current ? 100 : 0);
    a.isUploading = known && known->isUploading && !a.isUploaded;
    a.percentUploaded = a.isUploaded ? 100 : 0;
    return a;
}

}  // namespace platform
