/*
 * Reads a category's two relationships by name through relatedObjects, here rather than in the
 * header, which only forward-declares the element classes.
 */
#include "store/CATEGORY.h"

#include "store/CATEGORY_TYPE_SECTION.h"
#include "store/ITEM.h"

namespace kestrin {

std::vector<std::shared_ptr<kestrin::ITEM>> CATEGORY::ITEMS() const { return relatedObjects<kestrin::ITEM>("ITEMS"); }

std::vector<std::shared_ptr<kestrin::CATEGORY_TYPE_SECTION>> CATEGORY::CATEGORY_TYPE_SECTION() const {
    return relatedObjects<kestrin::CATEGORY_TYPE_SECTION>("CATEGORY_TYPE_SECTION");
}

}  // namespace kestrin
