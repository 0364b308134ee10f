#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/coredata/NSAttributeDescription.h"
#include "platform/coredata/NSRelationshipDescription.h"

namespace platform {

class NSManagedObject;
class NSManagedObjectContext;

// An entity described in code: its attributes, relationships, the indexes of
// its table and the class its objects are made of. Built before the model is
// used by a coordinator; read-only afterwards.
class NSEntityDescription {
public:
    using InstanceFactory = std::function<std::shared_ptr<NSManagedObject>()>;

    explicit NSEntityDescription(std::string name);

    // Building. Names must be unique in the entity (ignoring case).
    void addAttribute(NSAttributeDescription attribute);
    void addRelationship(NSRelationshipDescription relationship);
    // An index over the named attributes (in that order) of the entity's table.
    void addIndex(std::vector<std::string> attributeNames);
    // Objects of this entity are made as `T` (derived from NSManagedObject,
    // default-constructible); a plain NSManagedObject otherwise.
    template <class T>
    void setManagedObjectClass() {
        factory_ = [] { return std::shared_ptr<NSManagedObject>(std::make_shared<T>()); };
    }

    const std::string& name() const { return name_; }
    const std::vector<NSAttributeDescription>& attributes() const { return attributes_; }
    const std::vector<NSRelationshipDescription>& relationships() const { return relationships_; }
    const std::vector<std::vector<std::string>>& indexes() const { return indexes_; }

    // The names of the attributes, then of the relationships, in the order
    // they were added.
    std::vector<std::string> attributeNames() const;
    std::vector<std::string> relationshipNames() const;

    // Lookups by exact name; nullptr or nullopt when the entity has none.
    const NSAttributeDescription* attributeNamed(std::string_view name) const;
    const NSRelationshipDescription* relationshipNamed(std::string_view name) const;
    std::optional<size_t> attributeIndex(std::string_view name) const;
    std::optional<size_t> relationshipIndex(std::string_view name) const;

    // Position of the entity in its model (after validation).
    size_t index() const { return index_; }

    // Makes a new, unattached object of this entity's class.
    std::shared_ptr<NSManagedObject> makeInstance() const;

    // Inserts a new object of the named entity into the context; nullptr when
    // the context's model has no such entity.
    static std::shared_ptr<NSManagedObject> insertNewObjectForEntityForName(
        const std::string& entityName, const std::shared_ptr<NSManagedObjectContext>& context);

private:
    friend class NSManagedObjectModel;

    // Lookups by any text form without making a std::string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

    std::string name_;
    std::vector<NSAttributeDescription> attributes_;
    std::vector<NSRelationshipDescription> relationships_;
    std::vector<std::vector<std::string>> indexes_;
    NameIndex attributeIndex_;
    NameIndex relationshipIndex_;
    InstanceFactory factory_;
    size_t index_ = 0;
};

}  // namespace platform
