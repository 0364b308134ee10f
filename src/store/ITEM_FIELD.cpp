/*
 * Links a field definition to its section and its template through named relationships of the
 * managed-object base class. Each setter changes only the relationship it names, so a caller
 * placing a field sets both.
 */
#include "store/ITEM_FIELD.h"

#include "store/FIELD_SECTION.h"
#include "store/ITEM.h"

namespace kestrin {

std::shared_ptr<kestrin::FIELD_SECTION> ITEM_FIELD::SECTION() const {
    return relatedObject<kestrin::FIELD_SECTION>("SECTION");
}

void ITEM_FIELD::setSECTION(const std::shared_ptr<kestrin::FIELD_SECTION>& value) {
    setObjectForRelationship(value, "SECTION");
}

std::shared_ptr<kestrin::ITEM> ITEM_FIELD::ITEM_REL() const { return relatedObject<kestrin::ITEM>("ITEM_REL"); }

void ITEM_FIELD::setITEM_REL(const std::shared_ptr<kestrin::ITEM>& value) {
    setObjectForRelationship(value, "ITEM_REL");
}

}  // namespace kestrin
