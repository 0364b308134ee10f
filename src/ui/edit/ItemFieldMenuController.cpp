/*
 * Creates a shared holder that pairs one field with its item, keeping both alive and checking
 * neither for null.
 */
#include "ui/edit/ItemFieldMenuController.h"

namespace kestrin {

std::shared_ptr<ItemFieldMenuController> ItemFieldMenuController::ItemFieldMenuControllerFieldIC(
    std::shared_ptr<FieldInteractionController> fieldIC, std::shared_ptr<ItemInterationController> itemIC) {
    return std::make_shared<ItemFieldMenuController>(std::move(fieldIC), std::move(itemIC));
}

}  // namespace kestrin
