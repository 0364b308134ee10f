#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/ItemICList.h"

namespace kestrin {

class ItemInterationController;

// One named section of items in display order. Items are the same when they
// wrap the same stored item. The section holds its items as a list whose
// controllers are made when a row is asked for; a change of its items makes
// its controllers. Main thread only.
class DetailViewSection {
public:
    using ItemIC = std::shared_ptr<ItemInterationController>;

    static std::shared_ptr<DetailViewSection> sectionWithName(const std::string& name);
    static std::shared_ptr<DetailViewSection> sectionWithNameAndItems(const std::string& name, ItemICList items);

    const std::string& sectionName() const { return sectionName_; }
    void setSectionName(std::string name) { sectionName_ = std::move(name); }
    const ItemICList& itemICs() const { return itemICs_; }

    void addItemIC(const ItemIC& item);
    // Removes every occurrence of the same item.
    void removeItemIC(const ItemIC& item);
    // An index past the end appends.
    void insertItemICAtIndex(const ItemIC& item, size_t index);
    // The first row holding the same item as `item` (non-null), or the item
    // whose identifier is `itemID`; controllers not made yet are not made.
    std::optional<size_t> rowOfItemIC(const ItemIC& item) const;
    std::optional<size_t> rowOfItemID(const std::string& itemID) const;

private:
    // The items as controllers, all made, for a change.
    std::vector<ItemIC> madeItems() const { return itemICs_.controllers(); }

    std::string sectionName_;
    ItemICList itemICs_;
};

}  // namespace kestrin
