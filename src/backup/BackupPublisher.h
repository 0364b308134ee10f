#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

// Places a finished backup archive where the user reaches it from elsewhere
// (the file-sharing Documents folder, the cloud container's Documents folder)
// and keeps each place to the newest automatic backups of this device.
// Class operations only; any thread.
class BackupPublisher {
public:
    static constexpr const char* kAutomaticBackupExtension = "vqbd";
    // A place that holds this many automatic backups of one device loses the oldest.
    static constexpr size_t kAutomaticBackupsKept = 3;
    // Archives this large or larger are not copied to the cloud container.
    static constexpr int64_t kCloudDriveSizeLimit = 524288000;

    // Copies `file` into `folder` as `targetName` (its own name when empty),
    // owner-only, through a temporary file renamed over any file of that
    // name: a failed copy leaves the earlier file whole. NO with the error
    // when the name is not one plain file name or the copy fails.
    static bool publishFile(const std::filesystem::path& file, const std::filesystem::path& folder,
                            const std::string& targetName, platform::Error* error);

    // The device field of an automatic backup's file name
    // ("<date>_<device>_(<N>_items)_<time>.vqbd"); nullopt for any other name.
    static std::optional<std::string> deviceNameOfAutomaticBackup(const std::string& fileName);
    // This device's name as automatic backup names hold it: without spaces.
    static std::string currentDeviceNameForBackups();

    // Deletes the oldest (by modification date; the first listed among
    // equals) of the automatic backups of `deviceName` in `folder` when there
    // are kAutomaticBackupsKept or more: one file per call. Names are compared
    // by their whole device field; an empty device name prunes nothing.
    // Answers the file removed, if any.
    static std::optional<std::filesystem::path> removeOldestAutomaticBackupIfNeeded(
        const std::filesystem::path& folder, const std::string& deviceName);
};

}  // namespace kestrin
