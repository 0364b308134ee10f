#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace kestrin {

class ContextObject;

// The paths of items' documents in one store, as file_structure::URLForItem
// answers them, with each category's folder worked out once: for a pass over
// many items of the same store, during which its roots do not move.
class StoreItemPaths {
public:
    explicit StoreItemPaths(const ContextObject& store) : store_(store) {}

    std::optional<std::filesystem::path> URLForItem(const std::string& itemID, const std::string& categoryID,
                                                    int type);
    // The category's folder that holds its items' documents of `type` (in
    // the cache tree for a cache type); none when the store has no such tree
    // or the type names no file.
    const std::optional<std::filesystem::path>& categoryFolder(const std::string& categoryID, int type);

private:
    const ContextObject& store_;
    // (category, cache tree) -> the category's folder, or none.
    std::map<std::pair<std::string, bool>, std::optional<std::filesystem::path>> categories_;
};

}  // namespace kestrin
