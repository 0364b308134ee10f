#pragma once

#include <memory>

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// What the item detail hands the item editor it pushes: the item and the
// category the item was opened from (may be null). The editor implements it.
class ItemEditorInput {
public:
    virtual ~ItemEditorInput() = default;
    virtual void setItemIC(std::shared_ptr<ItemInterationController> item) = 0;
    virtual void setCurrentlyPresentingCatIc(std::shared_ptr<CategoryInteractionController> category) = 0;
};

}  // namespace kestrin
