/*
 * Reads a type's items through the ITEM_REL relationship of its managed object.
 */
#include "store/TYPE.h"

#include "store/ITEM.h"

namespace kestrin {

std::vector<std::shared_ptr<kestrin::ITEM>> TYPE::ITEM_REL() const { return relatedObjects<kestrin::ITEM>("ITEM_REL"); }

}  // namespace kestrin
