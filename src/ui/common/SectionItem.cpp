/*
 * Builds a menu section on the heap from a copied title and a row vector that is moved in.
 */
#include "ui/common/SectionItem.h"

std::shared_ptr<SectionItem> SectionItem::sectionItem(const std::optional<std::string>& title,
                                                      std::vector<std::shared_ptr<CellItem>> content) {
    auto section = std::make_shared<SectionItem>();
    section->title = title;
    section->content = std::move(content);
    return section;
}
