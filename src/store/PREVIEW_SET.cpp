/*
 * Reaches the items and the section of a set through the generic relationship calls of the managed
 * object. Nothing is cached here; the strings "ITEMS" and "SECTION" select the relationship, so
 * reads and changes must use the same ones.
 */
#include "store/PREVIEW_SET.h"

#include "store/ITEM.h"
#include "store/TYPE_SECTION.h"

namespace kestrin {

std::vector<std::shared_ptr<kestrin::ITEM>> PREVIEW_SET::ITEMS() const {
    return relatedObjects<kestrin::ITEM>("ITEMS");
}

void PREVIEW_SET::addITEMSObject(const std::shared_ptr<kestrin::ITEM>& value) {
    addObjectToRelationship(value, "ITEMS");
}

void PREVIEW_SET::removeITEMSObject(const std::shared_ptr<kestrin::ITEM>& value) {
    removeObjectFromRelationship(value, "ITEMS");
}

// Adds one object at a time, just as addITEMSObject does, so an empty vector changes nothing.
void PREVIEW_SET::addITEMS(const std::vector<std::shared_ptr<kestrin::ITEM>>& values) {
    for (const auto& value : values) addObjectToRelationship(value, "ITEMS");
}

void PREVIEW_SET::removeITEMS(const std::vector<std::shared_ptr<kestrin::ITEM>>& values) {
    for (const auto& value : values) removeObjectFromRelationship(value, "ITEMS");
}

std::shared_ptr<kestrin::TYPE_SECTION> PREVIEW_SET::SECTION() const {
    return relatedObject<kestrin::TYPE_SECTION>("SECTION");
}

void PREVIEW_SET::setSECTION(const std::shared_ptr<kestrin::TYPE_SECTION>& value) {
    setObjectForRelationship(value, "SECTION");
}

}  // namespace kestrin
