/*
 * Treats a folder as a store when its root folder exists, and walks two levels below that root:
 * category folders, then the item folders in each. itemCount uses the same two listings, so what
 * they leave out is not counted.
 */
#include "store/NSURL+context_file_representation.h"

#include "store/ContextObject.h"
#include "store/NSURL+category_file_representation.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace context_file_representation {

fs::path rootFileStructure(const fs::path& url) { return url / ContextObject::kRootFolderName; }

std::vector<fs::path> categoriesFileRepresentation(const fs::path& url) {
    std::vector<fs::path> categories;
    auto entries = file_structure::contentOfDirectory(rootFileStructure(url));
    // A missing or unreadable root gives an empty list, so itemCount is 0 then as well.
    if (!entries) return categories;
    for (const auto& entry : *entries)
        if (category_file_representation::isCategory(entry)) categories.push_back(entry);
    return categories;
}

int64_t itemCount(const fs::path& url) {
    int64_t count = 0;
    for (const auto& category : categoriesFileRepresentation(url))
        count += static_cast<int64_t>(category_file_representation::itemsFileRepresentation(category).size());
    return count;
}

bool isContext(const fs::path& url) { return file_information::fileExist(rootFileStructure(url)); }

}  // namespace context_file_representation

}  // namespace kestrin
