#include "items/ItemICList.h"

#include <algorithm>

#include "items/ItemInterationController.h"
#include "store/ITEM.h"

namespace kestrin {

ItemICList::ItemICList(std::vector<Controller> controllers) : shared_(std::make_shared<Shared>()) {
    shared_->items.reserve(controllers.size());
    for (const auto& controller : controllers) shared_->items.push_back(controller ? controller->item() : nullptr);
    shared_->made = std::move(controllers);
}

ItemICList ItemICList::withItems(std::vector<std::shared_ptr<ITEM>> items) {
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    ItemICList list;
    list.shared_ = std::make_shared<Shared>();
    list.shared_->made.resize(items.size());
    list.shared_->items = std::move(items);
    return list;
}

const ItemICList::Controller& ItemICList::operator[](size_t place) const {
    Controller& controller = shared_->made[place];
    if (!controller && shared_->items[place])
        controller = ItemInterationController::ItemInterationControllerWithItem(shared_->items[place]);
    return controller;
}

const std::shared_ptr<ITEM>& ItemICList::item(size_t place) const { return shared_->items[place]; }

std::vector<ItemICList::Controller> ItemICList::controllers() const {
    std::vector<Controller> out;
    out.reserve(size());
    for (size_t place = 0; place < size(); ++place) out.push_back((*this)[place]);
    return out;
}

}  // namespace kestrin
