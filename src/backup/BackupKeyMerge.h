#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "crypto/DataKeyFactory.h"

namespace kestrin {

class ContextObject;

// Brings the data keys of a restored backup into the key file that the
// receiving store reads, re-encrypted with the master key in memory.
class BackupKeyMerge {
public:
    // The store's own key file for the test store, "fakekeys" for the decoy
    // store (a restore made in the decoy vault never reaches the main keys),
    // the app key file otherwise.
    static std::filesystem::path keyFileForContext(const ContextObject& context);

    // Adds the devices the key file lacks, then loads the file into memory.
    // A device the file already knows keeps its key, this device's above all:
    // a differing key is logged by device identifier only and skipped. NO
    // without a master key in memory (locked, no first installation), without
    // a store, or when the file cannot be read or written.
    static bool mergeKeys(const DataKeyFactory::KeyMap& keys, const std::shared_ptr<ContextObject>& context);
    // The same into a key file chosen before (keyFileForContext).
    static bool mergeKeysIntoFile(const DataKeyFactory::KeyMap& keys, const std::filesystem::path& path);

    // The keys of a key file in the older form that the backups of earlier
    // versions carry, opened with the text digest of the backup password: by
    // the older text-key reader, then the current reader with the digest's
    // bytes as key, then the older reader with the built-in legacy key; the
    // first that yields a key wins. Nothing when none does.
    static std::optional<DataKeyFactory::KeyMap> openOlderKeyFile(const std::filesystem::path& source,
                                                                  const std::string& password);
    // Merges those keys into `keyFile` as mergeKeysIntoFile does. NO at once
    // without a master key in memory, or when no form opens the file.
    static bool mergeOlderKeyFileIntoFile(const std::filesystem::path& source, const std::string& password,
                                          const std::filesystem::path& keyFile);
};

}  // namespace kestrin
