#include "store/StoreItemPaths.h"

#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin {

std::optional<std::filesystem::path> StoreItemPaths::URLForItem(const std::string& itemID,
                                                                const std::string& categoryID, int type) {
    if (!ZMFileTypes::fileName(type)) return std::nullopt;
    const bool cache = EncFileManagement::documentTypeIsCache(type);
    auto [slot, added] = categories_.try_emplace({categoryID, cache});
    if (added) slot->second = file_structure::URLForCategoryDir(categoryID, store_, cache);
    if (!slot->second) return std::nullopt;
    return file_structure::URLForItemInCategoryDir(*slot->second, itemID, type);
}

}  // namespace kestrin
