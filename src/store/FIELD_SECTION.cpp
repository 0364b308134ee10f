/*
 * Follows the section's relationships by name. The class is written kestrin::ITEM because inside
 * this class the method ITEM hides it.
 */
#include "store/FIELD_SECTION.h"

#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"

namespace kestrin {

std::vector<std::shared_ptr<kestrin::ITEM_FIELD>> FIELD_SECTION::FIELDS() const {
    return relatedObjects<kestrin::ITEM_FIELD>("FIELDS");
}

std::shared_ptr<kestrin::ITEM> FIELD_SECTION::ITEM() const { return relatedObject<kestrin::ITEM>("ITEM"); }

void FIELD_SECTION::setITEM(const std::shared_ptr<kestrin::ITEM>& value) { setObjectForRelationship(value, "ITEM"); }

}  // namespace kestrin
