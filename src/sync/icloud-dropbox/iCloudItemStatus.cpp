/*
 * Maps a status number to its description key and to the metadata attribute behind it, through two
 * independent switches that must both be extended for a new status.
 */
#include "sync/icloud-dropbox/iCloudItemStatus.h"

namespace kestrin {

std::optional<std::string> iCloudItemStatusTexts::descriptionForStatus(int status) {
    switch (status) {
        case iCloudItemStatusNeedToBeDownloaded: return "ZMiCloudStatusNeedToBeDownloaded";
        case iCloudItemStatusDownloading: return "ZMiCloudStatusDownloading";
        case iCloudItemStatusToBeUploaded: return "ZMiCloudStatusToBeUploaded";
        case iCloudItemStatusUploading: return "ZMiCloudStatusUploading";
        case iCloudItemStatusInConflict: return "ZMiCloudStatusInConflict";
        case iCloudItemStatusOK: return "ZMiCloudStatusOK";
        // The parameter is a plain int, so values outside the enum, such as 35, can arrive and end
        // here.
        default: return std::nullopt;
    }
}

std::optional<std::string> iCloudItemStatusTexts::metadaKeyForStatus(int status) {
    switch (status) {
        case iCloudItemStatusNeedToBeDownloaded: return "NSMetadataUbiquitousItemDownloadingStatusKey";
        case iCloudItemStatusDownloading: return "NSMetadataUbiquitousItemIsDownloadingKey";
        // The key names the attribute, not the value that signals the status: to be uploaded means
        // this one is false.
        case iCloudItemStatusToBeUploaded: return "NSMetadataUbiquitousItemIsUploadedKey";
        case iCloudItemStatusUploading: return "NSMetadataUbiquitousItemIsUploadingKey";
        case iCloudItemStatusInConflict: return "NSMetadataUbiquitousItemHasUnresolvedConflictsKey";
        default: return std::nullopt;
    }
}

}  // namespace kestrin
