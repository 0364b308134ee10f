#pragma once

#include <filesystem>
#include <memory>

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
};

}  // namespace kestrin
