/*
 * Collects the property names of an object's entity, less those the caller wants left out.
 * Attributes and relationships pass through the same filter with their own ignore lists and are
 * then joined.
 */
#include "store/NSManagedObject+Utils.h"

#include <algorithm>

namespace kestrin::Utils {

std::vector<std::string> objectAttributesIgnoringAttributesList(const platform::NSManagedObject& object,
                                                                const std::vector<std::string>& ignoredAttributes,
                                                                const std::vector<std::string>& ignoredRelationships) {
    // Takes the names by value because it erases in place: a, b, c with b ignored leaves a, c.
    auto kept = [](std::vector<std::string> names, const std::vector<std::string>& ignored) {
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&](const std::string& n) {
                                       return std::find(ignored.begin(), ignored.end(), n) != ignored.end();
                                   }),
                    names.end());
        return names;
    };
    std::vector<std::string> names = kept(object.entity().attributeNames(), ignoredAttributes);
    for (auto& n : kept(object.entity().relationshipNames(), ignoredRelationships)) names.push_back(std::move(n));
    return names;
}

}  // namespace kestrin::Utils
