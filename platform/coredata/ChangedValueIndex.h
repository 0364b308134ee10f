#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class NSManagedObject;

// The changed (inserted or updated) objects of one entity, found by the text
// that one of their attributes holds, so that a fetch for "ATTRIBUTE ==
// text" inside a large transaction looks at the changed objects holding that
// text instead of walking every changed object. An attribute is indexed from
// the first fetch that asks for it until the context resets the index (after
// a save, a rollback, or changes set aside or restored).
// Entries may go stale (a value moved on, an object deleted or saved): the
// reader gets only objects still changed and holding the text now. The
// index holds no reference: the context keeps every noted object alive in
// its change lists until it resets the index.
class ChangedValueIndex {
public:
    bool built(size_t attribute) const { return byAttribute_.count(attribute) > 0; }
    // Indexes `attribute` over `changed`, the entity's live changed objects.
    void rebuild(size_t attribute, const std::vector<NSManagedObject*>& changed);
    void reset() { byAttribute_.clear(); }

    // Files a newly changed object under the text of every indexed attribute.
    void note(NSManagedObject& object);
    // Files the object under the text `attribute` holds after a write.
    void noteValue(NSManagedObject& object, size_t attribute);

    // The objects still changed whose `attribute` holds `text` now, once
    // each. Only for an indexed attribute.
    std::vector<NSManagedObject*> candidates(size_t attribute, const std::string& text) const;

private:
    using Filed = std::unordered_map<std::string, std::vector<NSManagedObject*>>;
    static void file(Filed& filed, NSManagedObject& object, size_t attribute);

    std::unordered_map<size_t, Filed> byAttribute_;
};

}  // namespace platform
