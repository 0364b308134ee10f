/*
 * Keeps, for each indexed attribute, a map from text to the objects filed under it. Writes only
 * append, so a changed text leaves the old entry behind, and candidates compares each object's
 * present text before answering. ContextFetcher::fetch builds an attribute's map on first use,
 * then evaluates the whole predicate on the candidates and sorts them.
 */
#include "platform/coredata/ChangedValueIndex.h"

#include <algorithm>

#include "platform/coredata/ManagedObjectAccess.h"

namespace platform {

using State = ManagedObjectAccess::State;

namespace {

// The text the attribute holds now; nullptr for any other value.
const std::string* textOf(const NSManagedObject& object, size_t attribute, Value& held) {
    // A compact object yields its value as a copy, so the text pointer leads into the caller's
    // `held` and is good only while that lives unchanged.
    if (ManagedObjectAccess::isCompact(object)) {
        held = ManagedObjectAccess::valueCopy(object, attribute);
        return held.string();
    }
    return ManagedObjectAccess::value(object, attribute).string();
}

}  // namespace

void ChangedValueIndex::file(Filed& filed, NSManagedObject& object, size_t attribute) {
    Value held;
    const std::string* text = textOf(object, attribute, held);
    // Null and non-text values are not filed, so a look-up cannot find objects without a text.
    if (!text) return;
    auto& objects = filed[*text];
    if (objects.empty() || objects.back() != &object) objects.push_back(&object);
}

void ChangedValueIndex::rebuild(size_t attribute, const std::vector<NSManagedObject*>& changed) {
    Filed& filed = byAttribute_[attribute];
    filed.clear();
    for (NSManagedObject* object : changed) file(filed, *object, attribute);
}

void ChangedValueIndex::note(NSManagedObject& object) {
    for (auto& [attribute, filed] : byAttribute_) file(filed, object, attribute);
}

void ChangedValueIndex::noteValue(NSManagedObject& object, size_t attribute) {
    auto filed = byAttribute_.find(attribute);
    // An attribute not yet indexed is skipped without loss: its rebuild reads the changed objects
    // as they are then.
    if (filed != byAttribute_.end()) file(filed->second, object, attribute);
}

std::vector<NSManagedObject*> ChangedValueIndex::candidates(size_t attribute, const std::string& text) const {
    std::vector<NSManagedObject*> out;
    auto filed = byAttribute_.find(attribute);
    if (filed == byAttribute_.end()) return out;
    auto objects = filed->second.find(text);
    if (objects == filed->second.end()) return out;
    for (NSManagedObject* object : objects->second) {
        const State state = ManagedObjectAccess::state(*object);
        if (state != State::Inserted && state != State::Updated) continue;
        Value held;
        const std::string* now = textOf(*object, attribute, held);
        if (now && *now == text) out.push_back(object);
    }
    // Sorting by address only brings repeats together for unique; the order means nothing to
    // callers.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace platform
