/*
 * Reads a section's three relationships by name through the managed object base.
 */
#include "store/TYPE_SECTION.h"

#include "store/CATEGORY_TYPE_SECTION.h"
#include "store/PREVIEW_SET.h"
#include "store/TYPE.h"

namespace kestrin {

// In class scope the member function hides the class of the same name, so the element type needs
// its kestrin:: qualifier.
std::vector<std::shared_ptr<kestrin::TYPE>> TYPE_SECTION::TYPE() const { return relatedObjects<kestrin::TYPE>("TYPE"); }

std::vector<std::shared_ptr<kestrin::PREVIEW_SET>> TYPE_SECTION::PREVIEW_SET() const {
    return relatedObjects<kestrin::PREVIEW_SET>("PREVIEW_SET");
}

std::vector<std::shared_ptr<kestrin::CATEGORY_TYPE_SECTION>> TYPE_SECTION::CATEGORY_TYPE_SECTION() const {
    return relatedObjects<kestrin::CATEGORY_TYPE_SECTION>("CATEGORY_TYPE_SECTION");
}

}  // namespace kestrin
