#pragma once

#include <memory>

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// The end of a copy or a move of one item, once the screens that chose the
// category are out of the way: a HUD while the chosen category takes the
// item, then "REFRESH_DB" so that the lists reload. A failed import shows the
// critical error; the lists reload in every case. It holds what it needs
// itself, since the screen that started it may be gone.
class ItemCategoryTransfer {
public:
    static void importItem(const std::shared_ptr<ItemInterationController>& item,
                           const std::shared_ptr<CategoryInteractionController>& destination, bool copy);
};

}  // namespace kestrin
