#pragma once

#include <memory>

namespace kestrin {

class FieldInteractionController;
class ItemInterationController;

// Holds one field of one item for a menu; it has no behaviour of its own.
class ItemFieldMenuController {
public:
    static std::shared_ptr<ItemFieldMenuController> ItemFieldMenuControllerFieldIC(
        std::shared_ptr<FieldInteractionController> fieldIC, std::shared_ptr<ItemInterationController> itemIC);

    ItemFieldMenuController(std::shared_ptr<FieldInteractionController> fieldIC,
                            std::shared_ptr<ItemInterationController> itemIC)
        : fieldIC_(std::move(fieldIC)), itemIC_(std::move(itemIC)) {}

    const std::shared_ptr<FieldInteractionController>& fieldIC() const { return fieldIC_; }
    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }

private:
    std::shared_ptr<FieldInteractionController> fieldIC_;
    std::shared_ptr<ItemInterationController> itemIC_;
};

}  // namespace kestrin
