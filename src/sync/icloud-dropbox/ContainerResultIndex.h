#pragma once

#include <compare>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sync/icloud-dropbox/iCloudMetadataItem.h"

namespace kestrin {

// What the iCloud Drive engine knows of its query's whole results between
// passes: the place (slot) of each result among key records, category files
// and item documents, which result a slot is taken from when several share
// it (the last in path order, as a pass over results in path order keeps),
// and how many categories and items the results hold. Kept up to date from
// the results each update adds, changes and removes. A plain value.
class ContainerResultIndex {
public:
    enum class Kind { Key, Category, Item };
    // A device's key record, or one file name of a category or an item.
    struct Slot {
        Kind kind = Kind::Key;
        std::string id;
        std::string name;
        auto operator<=>(const Slot&) const = default;
    };

    // The slot of a result: nothing for a file the engine passes over (of
    // the older container, or of no known kind).
    static std::optional<Slot> slotOf(const iCloudMetadataItem& item);

    // Starts again from a pass's complete results.
    void reset(const std::vector<iCloudMetadataItem>& results);
    // A result that is new or changed; a known path keeps its place.
    void add(const iCloudMetadataItem& item);
    void remove(const iCloudMetadataItem& item);

    // Whether the result at `path` is the one its slot is taken from.
    bool standsForItsSlot(const std::string& path, const Slot& slot) const;
    // The categories and items that have at least one file in the results.
    size_t categoryCount() const { return categoryFiles_.size(); }
    size_t itemCount() const { return itemFiles_.size(); }

private:
    std::map<std::string, Slot> slotByPath_;
    std::map<Slot, std::set<std::string>> pathsBySlot_;
    // Files per category or item identifier.
    std::map<std::string, size_t> categoryFiles_;
    std::map<std::string, size_t> itemFiles_;
};

}  // namespace kestrin
