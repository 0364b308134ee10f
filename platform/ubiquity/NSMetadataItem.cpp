/*
 * Answers attribute lookups by key from the item's stored snapshot and compares two snapshots
 * field by field. Nothing here reads the disk, so answers stay as they were when the item was
 * built. An attribute added to the struct needs a branch in the lookup to be queryable and a term
 * in the comparison to count as a change.
 */
#include "platform/ubiquity/NSMetadataItem.h"

namespace platform {

namespace {

const char* statusText(NSMetadataItem::DownloadingStatus status) {
    switch (status) {
        case NSMetadataItem::DownloadingStatus::NotDownloaded:
            return NSMetadataUbiquitousItemDownloadingStatusNotDownloaded;
        case NSMetadataItem::DownloadingStatus::Downloaded:
            return NSMetadataUbiquitousItemDownloadingStatusDownloaded;
        case NSMetadataItem::DownloadingStatus::Current:
            // Current shares the return after the switch, which also gives every path a result.
            break;
    }
    return NSMetadataUbiquitousItemDownloadingStatusCurrent;
}

}  // namespace

Value NSMetadataItem::valueForAttribute(const std::string& key) const {
    const Attributes& a = attributes_;
    if (key == NSMetadataItemPathKey || key == NSMetadataItemURLKey) return Value(a.url.string());
    // Both names come from the last path component: "/docs/note.txt" gives "note.txt", extension
    // included.
    if (key == NSMetadataItemFSNameKey || key == NSMetadataItemDisplayNameKey) return Value(a.url.filename().string());
    if (key == NSMetadataItemFSSizeKey) return Value(static_cast<long long>(a.size));
    // An unset date answers null, just as an unknown key does, so a caller cannot tell the two
    // apart.
    if (key == NSMetadataItemFSContentChangeDateKey) return a.contentChangeDate ? Value(*a.contentChangeDate) : Value();
    if (key == NSMetadataUbiquitousItemDownloadingStatusKey) return Value(statusText(a.downloadingStatus));
    if (key == NSMetadataUbiquitousItemIsDownloadingKey) return Value(a.isDownloading);
    if (key == NSMetadataUbiquitousItemIsUploadedKey) return Value(a.isUploaded);
    if (key == NSMetadataUbiquitousItemIsUploadingKey) return Value(a.isUploading);
    if (key == NSMetadataUbiquitousItemHasUnresolvedConflictsKey) return Value(a.hasUnresolvedConflicts);
    if (key == NSMetadataUbiquitousItemPercentDownloadedKey) return Value(a.percentDownloaded);
    if (key == NSMetadataUbiquitousItemPercentUploadedKey) return Value(a.percentUploaded);
    return Value();
}

bool NSMetadataItem::sameAttributesAs(const NSMetadataItem& other) const {
    const Attributes& a = attributes_;
    const Attributes& b = other.attributes_;
    // Two unset dates compare equal, while a set and an unset one differ. Progress counts too: a
    // move from 40 to 41 percent makes the snapshots unequal.
    return a.url == b.url && a.size == b.size && a.contentChangeDate == b.contentChangeDate &&
           a.downloadingStatus == b.downloadingStatus && a.isDownloading == b.isDownloading &&
           a.isUploaded == b.isUploaded && a.isUploading == b.isUploading &&
           a.hasUnresolvedConflicts == b.hasUnresolvedConflicts && a.percentDownloaded == b.percentDownloaded &&
           a.percentUploaded == b.percentUploaded;
}

}  // namespace platform
