#pragma once

#include <optional>
#include <string>

namespace kestrin {

// The synchronisation badge of an item of a remote store, shared by the
// cloud document store and the Dropbox store. 35 to 39 are not used.
enum iCloudItemStatus : int {
    iCloudItemStatusNeedToBeDownloaded = 31,
    iCloudItemStatusDownloading = 32,
    iCloudItemStatusToBeUploaded = 33,
    iCloudItemStatusUploading = 34,
    iCloudItemStatusInConflict = 40,
    // In sync; also the answer for an item nobody knows about.
    iCloudItemStatusOK = 100,
};

// The description texts and the metadata attribute that signals each status.
class iCloudItemStatusTexts {
public:
    // "ZMiCloudStatusNeedToBeDownloaded" ... "ZMiCloudStatusOK"; nothing
    // for any other value.
    static std::optional<std::string> descriptionForStatus(int status);
    // The attribute of a file that signals the status; nothing for 100 and
    // any other value.
    static std::optional<std::string> metadaKeyForStatus(int status);
};

}  // namespace kestrin
