#pragma once

#include <memory>

namespace platform {
class UIPreviewActionGroup;
}

namespace kestrin {

class ItemInterationController;

// The "More action..." group of a peek: "Copy", "Move", "Delete the item"
// and "Cancel", for an item of which no screen is open. Every flow is shown
// by the top screen and holds the item itself.
class ItemPeekMoreActions {
public:
    static std::shared_ptr<platform::UIPreviewActionGroup> groupForItem(
        const std::shared_ptr<ItemInterationController>& item);
    // The category picker ("Copy to" or "Move to"); after the choice the picker
    // closes and the chosen category takes the item at once. A move into the
    // item's own category only closes the picker.
    static void presentCategoryPicker(const std::shared_ptr<ItemInterationController>& item, bool copy);
    // "Confirmation": "Do you want to delete this item?", Cancel or Delete.
    static void confirmDeletion(const std::shared_ptr<ItemInterationController>& item);
    // Takes the item's change information, marks it deleted, commits without
    // notice and posts "changeOnItem" with that information. A failed commit
    // shows the critical error and posts nothing.
    static bool deleteItem(ItemInterationController& item);
};

}  // namespace kestrin
