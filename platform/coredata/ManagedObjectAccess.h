#pragma once

#include <memory>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace platform {

// The store machinery's view of an object's internals (state, primary key,
// values, relationship slots, saved snapshot). Not for use outside
// platform/coredata.
class ManagedObjectAccess {
public:
    using State = NSManagedObject::State;
    using ToMany = NSManagedObject::ToMany;
    using Slot = NSManagedObject::Slot;
    using Snapshot = NSManagedObject::Snapshot;

    static State state(const NSManagedObject& o) { return o.state_; }
    static void setState(NSManagedObject& o, State s) { o.state_ = s; }
    static int64_t key(const NSManagedObject& o) { return o.pk_; }

    static std::vector<Value>& values(NSManagedObject& o) { return o.values_; }
    static const Value& value(const NSManagedObject& o, size_t index) {
        static const Value null;
        return index < o.values_.size() ? o.values_[index] : null;
    }
    static std::vector<Slot>& slots(NSManagedObject& o) { return o.slots_; }
    static int64_t toOneKey(const NSManagedObject& o, size_t relationship) {
        return relationship < o.slots_.size() ? o.slots_[relationship].toOne : 0;
    }
    static std::unique_ptr<Snapshot>& snapshot(NSManagedObject& o) { return o.snapshot_; }

    // The context the object is registered with, also while it is deleted.
    static std::shared_ptr<NSManagedObjectContext> owner(const NSManagedObject& o) { return o.context_.lock(); }

    // Binds a new object to its entity, context and primary key, with empty
    // values and relationships.
    static void attach(NSManagedObject& o, std::shared_ptr<const NSEntityDescription> entity,
                       std::weak_ptr<NSManagedObjectContext> context, int64_t key, State state) {
        o.entity_ = std::move(entity);
        o.context_ = std::move(context);
        o.pk_ = key;
        o.state_ = state;
        o.values_.resize(o.entity_->attributes().size());
        o.slots_.resize(o.entity_->relationships().size());
    }
};

}  // namespace platform
