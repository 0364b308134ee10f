#pragma once

#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin::Utils {

// The names of the object's entity attributes that are not in
// `ignoredAttributes`, followed by the names of its relationships that are not
// in `ignoredRelationships`, each group in the entity's order. Names the
// entity does not have change nothing.
std::vector<std::string> objectAttributesIgnoringAttributesList(const platform::NSManagedObject& object,
                                                                const std::vector<std::string>& ignoredAttributes,
                                                                const std::vector<std::string>& ignoredRelationships);

}  // namespace kestrin::Utils
