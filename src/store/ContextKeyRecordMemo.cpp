#include "store/ContextKeyRecordMemo.h"

#include "store/ContextKey.h"

namespace kestrin {

bool ContextKeyRecordMemo::isCurrent(const Inputs& inputs, const std::optional<Stamp>& stamp) const {
    if (!entry_ || !stamp || !(entry_->stamp == *stamp) || !(entry_->inputs == inputs)) return false;
    const auto& record = entry_->record;
    // A record deleted, changed without a save, or dropped by its context
    // (rollback of its insertion, reset) is read afresh.
    return record && !record->hasChanges() && record->hasManagedObjectContext() &&
           record->device_UUID() == inputs.deviceID;
}

void ContextKeyRecordMemo::remember(Inputs inputs, const std::shared_ptr<ContextKey>& record,
                                    const std::optional<Stamp>& stamp) {
    if (!record || !stamp) return forget();
    entry_ = Entry{std::move(inputs), record, *stamp};
}

void ContextKeyRecordMemo::forget() { entry_.reset(); }

}  // namespace kestrin
