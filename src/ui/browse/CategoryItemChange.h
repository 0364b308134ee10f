#pragma once

#include <optional>
#include <string>

#include "items/ItemICList.h"

namespace kestrin {

class CategoryInteractionController;

// The items of a category after one of its items changed, worked out from
// the items fetched before instead of fetching the whole category again:
// the changed item is looked up alone and kept where the category's fetch
// would put it (store after store, each store's items by the category's sort
// then by insertion), or left out when it no longer belongs to the category
// (deleted, moved away, no longer a favourite). The other items are kept
// with their controllers, put again in the fetch's order from their values
// of now. Main thread only.
class CategoryItemChange {
public:
    // The list `category.itemInCategory()` answers now, given `before` (the
    // list it answered before the change of `itemID`); nullopt when that
    // cannot be worked out here (the category or one of its stores went
    // away, a look-up failed): the caller then fetches the category again.
    static std::optional<ItemICList> apply(const CategoryInteractionController& category, const ItemICList& before,
                                           const std::string& itemID);
};

}  // namespace kestrin
