/*
 * Works on category folders by their names: the prefix decides whether a folder is one, and the
 * identifier is cut from the same name. The contents are looked at only when the items are listed.
 */
#include "store/NSURL+category_file_representation.h"

#include "store/NSURL+file_structure.h"
#include "store/NSURL+prefixed_folder.h"
#include "store/NSURL+item_file_representation.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace category_file_representation {

bool isCategory(const fs::path& url) { return prefixed_folder::hasPrefix(url, file_structure::kCategoryPrefix); }

std::vector<fs::path> itemsFileRepresentation(const fs::path& url) {
    std::vector<fs::path> items;
    auto entries = file_structure::contentOfDirectory(url);
    // An unreadable folder gives the same empty list as one without items.
    if (!entries) return items;
    for (const auto& entry : *entries)
        if (item_file_representation::isItem(entry)) items.push_back(entry);
    return items;
}

std::optional<std::string> categoryID(const fs::path& url) {
    return prefixed_folder::identifier(url, file_structure::kCategoryPrefix);
}

}  // namespace category_file_representation

}  // namespace kestrin
