#pragma once

#include <filesystem>

namespace kestrin {

// The desktop editions name category and item folders with lower-case
// identifiers, and write them so inside "category-info.plist" and
// "item-info.plist"; this system expects upper case. Each rename goes through
// a temporary "$$" name, as file systems that ignore case need. Failed
// renames are skipped, a name already taken is left alone, and a plist that
// is malformed or lacks the identifier is not touched; only keys that are
// present are rewritten.
class DesktopBackupRepair {
public:
    // Every folder directly inside the tree whose name has at least 38
    // characters ("c_" and an identifier), then its category folder.
    static void repairTree(const std::filesystem::path& tree);
    // Item folders (and their "item-info.plist") and the category's files.
    static void repairCategory(const std::filesystem::path& category);
};

}  // namespace kestrin
