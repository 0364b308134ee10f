#pragma once

#include <string>

namespace platform {

class NSEntityDescription;

// What deleting an object does to the objects its relationship reaches:
// NoAction leaves them as they are, Nullify removes the deleted object from
// their inverse, Cascade deletes them too, Deny refuses the save while any
// remains.
enum class NSDeleteRule { NoAction, Nullify, Cascade, Deny };

// One relationship of an entity: to-one or to-many, towards a destination
// entity, optionally with the inverse relationship of that entity. A to-many
// relationship without inverse is kept in a table of its own.
class NSRelationshipDescription {
public:
    NSRelationshipDescription(std::string name, std::string destinationEntityName, bool toMany,
                              std::string inverseName = {}, NSDeleteRule deleteRule = NSDeleteRule::Nullify,
                              bool optional = true)
        : name_(std::move(name)),
          destinationName_(std::move(destinationEntityName)),
          inverseName_(std::move(inverseName)),
          toMany_(toMany),
          deleteRule_(deleteRule),
          optional_(optional) {}

    const std::string& name() const { return name_; }
    const std::string& destinationEntityName() const { return destinationName_; }
    const std::string& inverseName() const { return inverseName_; }
    bool isToMany() const { return toMany_; }
    NSDeleteRule deleteRule() const { return deleteRule_; }
    bool isOptional() const { return optional_; }

    // Known once the model is validated (NSManagedObjectModel::validate).
    const NSEntityDescription* destinationEntity() const { return destination_; }
    const NSRelationshipDescription* inverseRelationship() const { return inverse_; }
    // Position of the relationship in its entity.
    size_t index() const { return index_; }

private:
    friend class NSManagedObjectModel;
    friend class NSEntityDescription;

    std::string name_;
    std::string destinationName_;
    std::string inverseName_;
    bool toMany_;
    NSDeleteRule deleteRule_;
    bool optional_;
    const NSEntityDescription* destination_ = nullptr;
    const NSRelationshipDescription* inverse_ = nullptr;
    size_t index_ = 0;
};

}  // namespace platform
