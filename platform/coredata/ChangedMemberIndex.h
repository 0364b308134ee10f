#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class NSManagedObject;

// The changed (inserted or updated) objects of one entity, found by the key
// that one of their to-one relationships holds, so that reading a to-many
// relationship inside a large transaction looks at the members that point at
// its owner instead of walking every changed object.
// Entries may go stale (a key moved on, an object deleted): the reader checks
// each candidate's current state and key. The index holds no reference: the
// context keeps every noted object alive in its change lists until it resets
// the index (after a save, a rollback, or changes set aside or restored).
class ChangedMemberIndex {
public:
    // False until rebuilt after a reset; notes are ignored meanwhile.
    bool built() const { return built_; }
    // The index of `changed`, the entity's live changed objects in the order
    // the context lists them (inserted ones first, then updated ones).
    void rebuild(const std::vector<NSManagedObject*>& changed);
    void reset();

    // Gives a newly changed object its place in the context's order.
    void track(NSManagedObject& object);
    // Files the object under the key each of its to-one relationships holds now.
    void note(NSManagedObject& object);

    // The live changed objects whose to-one `relationship` holds `key`, once
    // each, in the context's order (inserted ones first, then updated ones).
    std::vector<NSManagedObject*> membersOf(size_t relationship, int64_t key) const;

private:
    bool built_ = false;
    uint64_t nextPlace_ = 0;
    std::unordered_map<const NSManagedObject*, uint64_t> places_;
    // Per to-one relationship (by index): key -> objects filed under it.
    std::vector<std::unordered_map<int64_t, std::vector<NSManagedObject*>>> byKey_;
};

}  // namespace platform
