#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrin {

class CustomQuickLookDetailViewController;
class ItemInterationController;

// The viewer page made for an item: the "no data" page when the item may
// not or cannot be read (its device key missing: 1, before its category
// closed: 2), else the page of its document type.
namespace ItemDetailController {

// `canBeOpen` answers whether the item's double-protected category is open
// (empty: every category is). The page is set up for the item and the index,
// its nib chosen by the device's idiom, and not yet shown. Never null for an item.
std::shared_ptr<CustomQuickLookDetailViewController> itemDetailViewControllerAtIndex(
    const std::shared_ptr<ItemInterationController>& item, int64_t index,
    const std::function<bool(const ItemInterationController&)>& canBeOpen);

}  // namespace ItemDetailController

}  // namespace kestrin
