/*
 * Keeps a named, ordered list of items and finds rows in it. Changes go through a full vector of
 * controllers and then replace the list, while the two searches read rows without a controller
 * through their stored records, so looking up an item stays cheap in a long section.
 */
#include "ui/browse/DetailViewSection.h"

#include <algorithm>

#include "items/ItemInterationController.h"
#include "items/ItemRecordReader.h"
#include "store/ITEM.h"

namespace kestrin {

std::shared_ptr<DetailViewSection> DetailViewSection::sectionWithName(const std::string& name) {
    auto section = std::make_shared<DetailViewSection>();
    section->setSectionName(name);
    return section;
}

std::shared_ptr<DetailViewSection> DetailViewSection::sectionWithNameAndItems(const std::string& name,
                                                                              ItemICList items) {
    auto section = sectionWithName(name);
    section->itemICs_ = std::move(items);
    return section;
}

void DetailViewSection::addItemIC(const ItemIC& item) {
    auto items = madeItems();
    items.push_back(item);
    itemICs_ = ItemICList(std::move(items));
}

void DetailViewSection::removeItemIC(const ItemIC& item) {
    if (!item) return;
    auto items = madeItems();
    // The same item may be held by two different controllers, so isEqual is asked when the
    // pointers differ. Empty entries stay in the list.
    std::erase_if(items, [&](const ItemIC& other) { return other == item || (other && other->isEqual(*item)); });
    itemICs_ = ItemICList(std::move(items));
}

void DetailViewSection::insertItemICAtIndex(const ItemIC& item, size_t index) {
    auto items = madeItems();
    // The index is capped at the size: 7 in a list of three becomes 3, which is the end, so the
    // iterator stays in range.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), item);
    itemICs_ = ItemICList(std::move(items));
}

std::optional<size_t> DetailViewSection::rowOfItemIC(const ItemIC& item) const {
    // A controller not made yet would wrap its record: it is the same item
    // when `item` wraps that record in a store.
    const auto stored = item->dbItem();
    for (size_t row = 0; row < itemICs_.size(); ++row) {
        if (itemICs_.isMade(row)) {
            const auto& made = itemICs_.madeAt(row);
            if (made == item || (made && made->isEqual(*item))) return row;
        } else if (stored && itemICs_.item(row) == stored) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<size_t> DetailViewSection::rowOfItemID(const std::string& itemID) const {
    // One reader serves the whole search. A made row asks its controller, where an empty one
    // counts as no match; other rows are checked on the record itself.
    ItemRecordReader records;
    for (size_t row = 0; row < itemICs_.size(); ++row) {
        const bool same = itemICs_.isMade(row) ? itemICs_.madeAt(row) && itemICs_.madeAt(row)->hasItemID(itemID)
                                               : records.hasItemID(*itemICs_.item(row), itemID);
        if (same) return row;
    }
    return std::nullopt;
}

}  // namespace kestrin
