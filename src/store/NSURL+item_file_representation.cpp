/*
 * Answers whether a path names an item folder, and which item, by handing both questions to
 * prefixed_folder with the item prefix of file_structure.
 */
#include "store/NSURL+item_file_representation.h"

#include "store/NSURL+file_structure.h"
#include "store/NSURL+prefixed_folder.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace item_file_representation {

bool isItem(const fs::path& url) { return prefixed_folder::hasPrefix(url, file_structure::kItemPrefix); }

std::optional<std::string> itemID(const fs::path& url) {
    return prefixed_folder::identifier(url, file_structure::kItemPrefix);
}

}  // namespace item_file_representation

}  // namespace kestrin
