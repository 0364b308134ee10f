#include "ui/browse/DetailViewSection.h"

#include <algorithm>

#include "items/ItemInterationController.h"

namespace kestrin {

std::shared_ptr<DetailViewSection> DetailViewSection::sectionWithName(const std::string& name) {
    auto section = std::make_shared<DetailViewSection>();
    section->setSectionName(name);
    return section;
}

void DetailViewSection::addItemIC(const ItemIC& item) { itemICs_.push_back(item); }

void DetailViewSection::removeItemIC(const ItemIC& item) {
    if (!item) return;
    std::erase_if(itemICs_, [&](const ItemIC& other) { return other == item || (other && other->isEqual(*item)); });
}

void DetailViewSection::insertItemICAtIndex(const ItemIC& item, size_t index) {
    itemICs_.insert(itemICs_.begin() + static_cast<std::ptrdiff_t>(std::min(index, itemICs_.size())), item);
}

}  // namespace kestrin
