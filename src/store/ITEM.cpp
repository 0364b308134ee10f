/*
 * Gives the item's relationships typed accessors, each of which passes a fixed relationship name
 * to the managed-object base class. No links are kept in the class itself, so every read goes back
 * to the base. To-one relationships have a getter and a setter; to-many ones have a getter plus
 * add and remove calls, whose plural forms repeat the single operation for each element.
 */
#include "store/ITEM.h"

#include "store/CATEGORY.h"
#include "store/FIELD_SECTION.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM_FIELD.h"
#include "store/PREVIEW_SET.h"
#include "store/TYPE.h"

namespace kestrin {

// The class name needs its kestrin:: prefix: inside ITEM, plain CATEGORY names this method and
// could not serve as the template argument.
std::shared_ptr<kestrin::CATEGORY> ITEM::CATEGORY() const { return relatedObject<kestrin::CATEGORY>("CATEGORY"); }

void ITEM::setCATEGORY(const std::shared_ptr<kestrin::CATEGORY>& value) { setObjectForRelationship(value, "CATEGORY"); }

// Read through the untyped accessor, so the caller gets the base class and must cast to reach
// anything more specific.
std::shared_ptr<platform::NSManagedObject> ITEM::SAFEBOX() const { return objectForRelationship("SAFEBOX"); }

void ITEM::setSAFEBOX(const std::shared_ptr<platform::NSManagedObject>& value) {
    setObjectForRelationship(value, "SAFEBOX");
}

std::shared_ptr<kestrin::TYPE> ITEM::TYPE_REL() const { return relatedObject<kestrin::TYPE>("TYPE_REL"); }

void ITEM::setTYPE_REL(const std::shared_ptr<kestrin::TYPE>& value) { setObjectForRelationship(value, "TYPE_REL"); }

// Returns a separate vector: adding to it or erasing from it does not alter the relationship. Use
// the add and remove methods for that.
std::vector<std::shared_ptr<kestrin::ITEM_FIELD>> ITEM::FIELD_REL() const {
    return relatedObjects<kestrin::ITEM_FIELD>("FIELD_REL");
}

void ITEM::addFIELD_RELObject(const std::shared_ptr<kestrin::ITEM_FIELD>& value) {
    addObjectToRelationship(value, "FIELD_REL");
}

void ITEM::removeFIELD_RELObject(const std::shared_ptr<kestrin::ITEM_FIELD>& value) {
    removeObjectFromRelationship(value, "FIELD_REL");
}

// Adds to the relationship and does not replace it: there is no step that unlinks objects missing
// from values. An empty vector does nothing.
void ITEM::addFIELD_REL(const std::vector<std::shared_ptr<kestrin::ITEM_FIELD>>& values) {
    for (const auto& value : values) addObjectToRelationship(value, "FIELD_REL");
}

void ITEM::removeFIELD_REL(const std::vector<std::shared_ptr<kestrin::ITEM_FIELD>>& values) {
    for (const auto& value : values) removeObjectFromRelationship(value, "FIELD_REL");
}

std::vector<std::shared_ptr<kestrin::FIELD_SECTION>> ITEM::SECTIONS() const {
    return relatedObjects<kestrin::FIELD_SECTION>("SECTIONS");
}

void ITEM::addSECTIONSObject(const std::shared_ptr<kestrin::FIELD_SECTION>& value) {
    addObjectToRelationship(value, "SECTIONS");
}

void ITEM::removeSECTIONSObject(const std::shared_ptr<kestrin::FIELD_SECTION>& value) {
    removeObjectFromRelationship(value, "SECTIONS");
}

// Elements are passed on in vector order, one call each, without a check for null or repeated
// entries.
void ITEM::addSECTIONS(const std::vector<std::shared_ptr<kestrin::FIELD_SECTION>>& values) {
    for (const auto& value : values) addObjectToRelationship(value, "SECTIONS");
}

void ITEM::removeSECTIONS(const std::vector<std::shared_ptr<kestrin::FIELD_SECTION>>& values) {
    for (const auto& value : values) removeObjectFromRelationship(value, "SECTIONS");
}

std::vector<std::shared_ptr<kestrin::FIELD_VALUE>> ITEM::FIELD_VALUES() const {
    return relatedObjects<kestrin::FIELD_VALUE>("FIELD_VALUES");
}

void ITEM::addFIELD_VALUESObject(const std::shared_ptr<kestrin::FIELD_VALUE>& value) {
    addObjectToRelationship(value, "FIELD_VALUES");
}

// Unlinks only, with no deletion here. A caller that wants the row gone must also delete it
// through the context, as removeFieldValues does for a form without field values.
void ITEM::removeFIELD_VALUESObject(const std::shared_ptr<kestrin::FIELD_VALUE>& value) {
    removeObjectFromRelationship(value, "FIELD_VALUES");
}

void ITEM::addFIELD_VALUES(const std::vector<std::shared_ptr<kestrin::FIELD_VALUE>>& values) {
    for (const auto& value : values) addObjectToRelationship(value, "FIELD_VALUES");
}

// Takes its own list, so passing the result of FIELD_VALUES() is fine: that vector does not shrink
// while the links are being removed.
void ITEM::removeFIELD_VALUES(const std::vector<std::shared_ptr<kestrin::FIELD_VALUE>>& values) {
    for (const auto& value : values) removeObjectFromRelationship(value, "FIELD_VALUES");
}

// As with CATEGORY, the method hides the class of the same name, hence the qualified template
// argument.
std::shared_ptr<kestrin::PREVIEW_SET> ITEM::PREVIEW_SET() const {
    return relatedObject<kestrin::PREVIEW_SET>("PREVIEW_SET");
}

void ITEM::setPREVIEW_SET(const std::shared_ptr<kestrin::PREVIEW_SET>& value) {
    setObjectForRelationship(value, "PREVIEW_SET");
}

}  // namespace kestrin
