#pragma once

#include <filesystem>
#include <functional>

namespace kestrin {

// The clean-up of the container's store tree ("RootUserDocument"): an item
// folder without "item-info.plist" is deleted; a category folder without
// "category-info.plist" gets one made from the template ("NAME" "Recovered
// category", "categoryId" from the folder's name) when it holds a valid
// item, and is deleted otherwise. Whether a file exists is asked of the
// container's metadata and of this device's copy, so that neither a file not
// downloaded yet nor one written here and not sent yet is taken for a
// missing one. Touches the container only; runs on the caller's thread.
class ICloudContainerRepair {
public:
    static constexpr const char* kRecoveredCategoryName = "Recovered category";

    // Whether the container holds a file at that path (downloaded or not, sent or not).
    using ContainerHasFile = std::function<bool(const std::filesystem::path&)>;

    ICloudContainerRepair(std::filesystem::path containerRoot, std::filesystem::path categoryTemplate,
                          ContainerHasFile hasFile);

    void repairiCloudRemoteData() const;

private:
    void repairCategory(const std::filesystem::path& categoryDirectory) const;
    bool recoverCategoryInfo(const std::filesystem::path& categoryDirectory) const;

    std::filesystem::path containerRoot_;
    std::filesystem::path categoryTemplate_;
    ContainerHasFile hasFile_;
};

}  // namespace kestrin
