/*
 * Files changed objects under their to-one keys by appending only: an object whose key moves from
 * 5 to 7 stays in the list of 5 too. Reading therefore filters by present state and key, then
 * restores the context's order from the places that tracking handed out.
 */
#include "platform/coredata/ChangedMemberIndex.h"

#include <algorithm>
#include <tuple>

#include "platform/coredata/ManagedObjectAccess.h"

namespace platform {

using State = ManagedObjectAccess::State;

void ChangedMemberIndex::rebuild(const std::vector<NSManagedObject*>& changed) {
    reset();
    // Set before the loop, because track and note do nothing while it is false.
    built_ = true;
    for (NSManagedObject* object : changed) {
        track(*object);
        note(*object);
    }
}

void ChangedMemberIndex::reset() {
    built_ = false;
    nextPlace_ = 0;
    places_.clear();
    byKey_.clear();
}

void ChangedMemberIndex::track(NSManagedObject& object) {
    // An object already tracked keeps its first place. The counter still advances, so places may
    // have gaps but newer objects get higher ones.
    if (built_) places_.try_emplace(&object, nextPlace_++);
}

void ChangedMemberIndex::note(NSManagedObject& object) {
    if (!built_) return;
    track(object);
    const auto& slots = ManagedObjectAccess::slotsIfAny(object);
    if (byKey_.size() < slots.size()) byKey_.resize(slots.size());
    for (size_t r = 0; r < slots.size(); ++r) {
        // Zero stands for no destination, so looking up key 0 finds nothing.
        if (!slots[r].toOne) continue;
        auto& filed = byKey_[r][slots[r].toOne];
        // Catches only a repeat at the end of the list; one with another object filed in between
        // is dropped in membersOf.
        if (filed.empty() || filed.back() != &object) filed.push_back(&object);
    }
}

std::vector<NSManagedObject*> ChangedMemberIndex::membersOf(size_t relationship, int64_t key) const {
    std::vector<NSManagedObject*> out;
    if (relationship >= byKey_.size()) return out;
    auto filed = byKey_[relationship].find(key);
    if (filed == byKey_[relationship].end()) return out;
    for (NSManagedObject* object : filed->second) {
        const State state = ManagedObjectAccess::state(*object);
        if ((state == State::Inserted || state == State::Updated) &&
            ManagedObjectAccess::toOneKey(*object, relationship) == key)
            out.push_back(object);
    }
    auto order = [this](const NSManagedObject* object) {
        auto place = places_.find(object);
        // False sorts before true, which puts inserted objects first.
        return std::make_tuple(ManagedObjectAccess::state(*object) != State::Inserted,
                               place == places_.end() ? nextPlace_ : place->second);
    };
    std::sort(out.begin(), out.end(), [&](const NSManagedObject* a, const NSManagedObject* b) {
        return order(a) < order(b);
    });
    // Entries of one object compare equal in the sort and so stand side by side, as unique needs.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace platform
