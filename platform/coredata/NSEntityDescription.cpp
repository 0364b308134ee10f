/*
 * Builds an entity's description and answers lookups in it. Attributes and relationships sit in
 * vectors in the order they were added, and two maps lead from a name to a position there, so
 * positions stay fixed as more are added. New objects come from the factory or, for insertion,
 * from the context.
 */
#include "platform/coredata/NSEntityDescription.h"

#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSManagedObjectContext.h"

namespace platform {

NSEntityDescription::NSEntityDescription(std::string name) : name_(std::move(name)) {}

void NSEntityDescription::addAttribute(NSAttributeDescription attribute) {
    // The size before the push is the new position: the third attribute gets 2. The name is read
    // before the move below empties it. For a name already there emplace keeps the first position.
    attributeIndex_.emplace(attribute.name(), attributes_.size());
    attributes_.push_back(std::move(attribute));
}

void NSEntityDescription::addRelationship(NSRelationshipDescription relationship) {
    relationshipIndex_.emplace(relationship.name(), relationships_.size());
    // The relationship carries its own position too, set before it is moved into the vector.
    relationship.index_ = relationships_.size();
    relationships_.push_back(std::move(relationship));
}

void NSEntityDescription::addIndex(std::vector<std::string> attributeNames) {
    indexes_.push_back(std::move(attributeNames));
}

std::vector<std::string> NSEntityDescription::attributeNames() const {
    std::vector<std::string> names;
    names.reserve(attributes_.size());
    for (const auto& a : attributes_) names.push_back(a.name());
    return names;
}

std::vector<std::string> NSEntityDescription::relationshipNames() const {
    std::vector<std::string> names;
    names.reserve(relationships_.size());
    for (const auto& r : relationships_) names.push_back(r.name());
    return names;
}

const NSAttributeDescription* NSEntityDescription::attributeNamed(std::string_view name) const {
    auto it = attributeIndex_.find(name);
    // Points into the vector, so adding another attribute can invalidate it; hence the entity is
    // built completely before it is used.
    return it == attributeIndex_.end() ? nullptr : &attributes_[it->second];
}

const NSRelationshipDescription* NSEntityDescription::relationshipNamed(std::string_view name) const {
    auto it = relationshipIndex_.find(name);
    return it == relationshipIndex_.end() ? nullptr : &relationships_[it->second];
}

std::optional<size_t> NSEntityDescription::attributeIndex(std::string_view name) const {
    auto it = attributeIndex_.find(name);
    if (it == attributeIndex_.end()) return std::nullopt;
    return it->second;
}

std::optional<size_t> NSEntityDescription::relationshipIndex(std::string_view name) const {
    auto it = relationshipIndex_.find(name);
    if (it == relationshipIndex_.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<NSManagedObject> NSEntityDescription::makeInstance() const {
    // Without a class set, factory_ is empty, and calling it would throw.
    if (factory_) return factory_();
    return std::make_shared<NSManagedObject>();
}

std::shared_ptr<NSManagedObject> NSEntityDescription::insertNewObjectForEntityForName(
    const std::string& entityName, const std::shared_ptr<NSManagedObjectContext>& context) {
    if (!context) return nullptr;
    return context->insertNewObjectForEntityForName(entityName);
}

}  // namespace platform
