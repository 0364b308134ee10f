#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace kestrin {

// Copies the files of one synchronised object of a store into the cloud
// container (coordinated, replacing, keeping modification times) and
// answers the container files written. Nothing is written without a
// container root or for a location outside the store's tree.
class ContainerObjectCopy {
public:
    // The category's "category-info.plist".
    static std::vector<std::filesystem::path> copyCategory(const std::filesystem::path& categoryDirectory,
                                                           const std::optional<std::filesystem::path>& containerRoot);
    // The key record file, when it exists.
    static std::vector<std::filesystem::path> copyKeyRecord(const std::filesystem::path& keyRecord,
                                                            const std::optional<std::filesystem::path>& containerRoot);
    // "item-info.plist" always; "icon" when the item has a custom
    // background; "file" and "file2" (when the item names a document) on the
    // item's first copy, and later only when the store's copy is newer than
    // the container's, so that a replaced document reaches the other devices.
    // A new container item folder is excluded from device backup.
    static std::vector<std::filesystem::path> copyItem(const std::filesystem::path& itemDirectory,
                                                       const std::optional<std::filesystem::path>& containerRoot);
};

}  // namespace kestrin
