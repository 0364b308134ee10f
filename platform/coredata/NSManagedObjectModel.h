#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/coredata/NSEntityDescription.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// A managed-object model: the entities of one kind of store, described in
// code. Entities are added first; the first validation (done by the
// coordinator that uses the model) resolves relationships and freezes it.
// Not copyable: objects point into it.
class NSManagedObjectModel {
public:
    explicit NSManagedObjectModel(std::string name);
    NSManagedObjectModel(const NSManagedObjectModel&) = delete;
    NSManagedObjectModel& operator=(const NSManagedObjectModel&) = delete;

    const std::string& name() const { return name_; }

    // Adds an entity; false (and nothing added) once the model is frozen.
    bool addEntity(NSEntityDescription entity);

    const std::vector<std::unique_ptr<NSEntityDescription>>& entities() const { return entities_; }
    // The entity of that exact name, or nullptr.
    const NSEntityDescription* entityNamed(const std::string& name) const;

    // Checks names (identifiers, unique ignoring case, none starting "Z_"),
    // relationship destinations and inverses (each inverse must name the
    // relationship back; two to-many sides cannot be inverses) and index
    // keys. The first call freezes the model; later calls answer the same.
    bool validate(Error* error = nullptr);
    bool isValidated() const;

private:
    bool check(Error* error);

    std::string name_;
    std::vector<std::unique_ptr<NSEntityDescription>> entities_;
    std::unordered_map<std::string, size_t> byName_;
    mutable Mutex mutex_;
    bool frozen_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::optional<Error> validationError_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
