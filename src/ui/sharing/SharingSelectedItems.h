#pragma once

#include <memory>
#include <vector>

namespace kestrin {

class ItemInterationController;

// A screen that receives the items to share: the sending form of
// "SharingStoryboard" answers it, and the share sheet hands it its items.
class SharingSelectedItems {
public:
    virtual ~SharingSelectedItems() = default;
    virtual void setSelectedItems(const std::vector<std::shared_ptr<ItemInterationController>>& items) = 0;
};

}  // namespace kestrin
