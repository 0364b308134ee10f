/*
 * Follows the link to the owning item by relationship name; the method ITEM hides the class, hence
 * kestrin::ITEM.
 */
#include "store/FIELD_VALUE.h"

#include "store/ITEM.h"

namespace kestrin {

std::shared_ptr<kestrin::ITEM> FIELD_VALUE::ITEM() const { return relatedObject<kestrin::ITEM>("ITEM"); }

void FIELD_VALUE::setITEM(const std::shared_ptr<kestrin::ITEM>& value) { setObjectForRelationship(value, "ITEM"); }

}  // namespace kestrin
