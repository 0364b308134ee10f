#include "store/NSURL+item_file_representation.h"

#include "store/NSURL+file_structure.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

bool hasFolderPrefix(const fs::path& url, const char* prefix) {
    const std::string name = url.filename().string();
    return name.size() >= 4 && name.rfind(prefix, 0) == 0;
}

}  // namespace

namespace item_file_representation {

bool isItem(const fs::path& url) { return hasFolderPrefix(url, file_structure::kItemPrefix); }

std::optional<std::string> itemID(const fs::path& url) {
    if (!isItem(url)) return std::nullopt;
    return url.filename().string().substr(2);
}

}  // namespace item_file_representation

}  // namespace kestrin
