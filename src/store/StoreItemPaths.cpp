/*
 * Builds document paths in two steps, category folder first and then the item's file in it, and
 * remembers the folder step for the life of the object.
 */
#include "store/StoreItemPaths.h"

#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin {

std::optional<std::filesystem::path> StoreItemPaths::URLForItem(const std::string& itemID,
                                                                const std::string& categoryID, int type) {
    const auto& folder = categoryFolder(categoryID, type);
    if (!folder) return std::nullopt;
    return file_structure::URLForItemInCategoryDir(*folder, itemID, type);
}

const std::optional<std::filesystem::path>& StoreItemPaths::categoryFolder(const std::string& categoryID, int type) {
    static const std::optional<std::filesystem::path> none;
    // Tested before the map is touched, so a type without a file name leaves no entry.
    if (!ZMFileTypes::fileName(type)) return none;
    const bool cache = EncFileManagement::documentTypeIsCache(type);
    // Keyed by tree, not type: all non-cache types of a category share one entry. An empty result
    // is remembered too.
    auto [slot, added] = categories_.try_emplace({categoryID, cache});
    if (added) slot->second = file_structure::URLForCategoryDir(categoryID, store_, cache);
    return slot->second;
}

}  // namespace kestrin
