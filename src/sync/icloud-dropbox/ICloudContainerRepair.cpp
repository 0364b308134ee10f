/*
 * Brings each category folder of the container's store tree into a consistent state. Item folders
 * are cleaned first, because what remains of them decides whether a missing category dictionary is
 * rebuilt from the template or the whole folder goes. Removals happen during the walk, so hasFile_
 * must be able to answer before it starts: a false for an item's dictionary deletes that item's
 * folder.
 */
#include "sync/icloud-dropbox/ICloudContainerRepair.h"

#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerRelativePath.h"

namespace kestrin {

namespace fs = std::filesystem;
using Path = ContainerRelativePath;

ICloudContainerRepair::ICloudContainerRepair(fs::path containerRoot, fs::path categoryTemplate,
                                             ContainerHasFile hasFile)
    : containerRoot_(std::move(containerRoot)),
      categoryTemplate_(std::move(categoryTemplate)),
      hasFile_(std::move(hasFile)) {}

void ICloudContainerRepair::repairiCloudRemoteData() const {
    const auto categories = file_structure::contentOfDirectory(containerRoot_ / Path::kRootUserDocument);
    if (!categories) return;
    for (const auto& entry : *categories)
        if (file_information::isDirectory(entry)) repairCategory(entry);
}

void ICloudContainerRepair::repairCategory(const fs::path& categoryDirectory) const {
    const bool hasInfo = hasFile_(categoryDirectory / Path::kCategoryInfoFileName);
    bool hasValidItem = false;
    if (const auto entries = file_structure::contentOfDirectory(categoryDirectory)) {
        for (const auto& entry : *entries) {
            // Loose files are no items, so they cannot save a category that has no dictionary.
            if (!file_information::isDirectory(entry)) continue;
            if (hasFile_(entry / Path::kItemInfoFileName)) {
                hasValidItem = true;
            } else {
                DDLogInfo("Repair: the item folder {} has no item dictionary and is deleted", entry.string());
                file_structure::removeFile(entry);
            }
        }
    }
    // Reached only after the item folders were cleaned, so a category with its dictionary loses
    // its broken items too.
    if (hasInfo) return;
    // If the recovery fails, the folder and its valid items stay, and a later run can try again.
    if (hasValidItem) {
        recoverCategoryInfo(categoryDirectory);
        return;
    }
    DDLogInfo("Repair: the category folder {} has no category dictionary and no item, it is deleted",
              categoryDirectory.string());
    file_structure::removeFile(categoryDirectory);
}

bool ICloudContainerRepair::recoverCategoryInfo(const fs::path& categoryDirectory) const {
    auto dictionary = file_structure::readDictCoordinated(categoryTemplate_, true);
    if (!dictionary || !dictionary->dictionary()) {
        DDLogError("Repair: the category template {} cannot be read", categoryTemplate_.string());
        return false;
    }
    std::string identifier = categoryDirectory.filename().string();
    // Removes the prefix wherever it stands, not only in front. Two characters go each time, so
    // this relies on kCategoryPrefix being two characters long.
    for (auto at = identifier.find(Path::kCategoryPrefix); at != std::string::npos;
         at = identifier.find(Path::kCategoryPrefix))
        identifier.erase(at, 2);
    // Only these two keys are set; the others keep the template's values.
    dictionary->set("NAME", platform::Value(kRecoveredCategoryName));
    dictionary->set("categoryId", platform::Value(identifier));
    return file_structure::writeDictToFile(categoryDirectory / Path::kCategoryInfoFileName, *dictionary);
}

}  // namespace kestrin
