#include "store/NSURL+category_file_representation.h"

#include "store/NSURL+file_structure.h"
#include "store/NSURL+item_file_representation.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

bool hasFolderPrefix(const fs::path& url, const char* prefix) {
    const std::string name = url.filename().string();
    return name.size() >= 4 && name.rfind(prefix, 0) == 0;
}

}  // namespace

namespace category_file_representation {

bool isCategory(const fs::path& url) { return hasFolderPrefix(url, file_structure::kCategoryPrefix); }

std::vector<fs::path> itemsFileRepresentation(const fs::path& url) {
    std::vector<fs::path> items;
    auto entries = file_structure::contentOfDirectory(url);
    if (!entries) return items;
    for (const auto& entry : *entries)
        if (item_file_representation::isItem(entry)) items.push_back(entry);
    return items;
}

std::optional<std::string> categoryID(const fs::path& url) {
    if (!isCategory(url)) return std::nullopt;
    return url.filename().string().substr(2);
}

}  // namespace category_file_representation

}  // namespace kestrin
