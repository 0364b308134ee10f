#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/coredata/FaultBatch.h"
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
    using Storage = NSManagedObject::Storage;

    static State state(const NSManagedObject& o) { return o.state_; }
    static void setState(NSManagedObject& o, State s) { o.state_ = s; }
    static int64_t key(const NSManagedObject& o) { return o.pk_; }

    // One value per attribute, for changing them: a compact object or a
    // fault becomes an object of general values first.
    static std::vector<Value>& values(NSManagedObject& o) {
        o.expand();
        return o.values();
    }
    // An attribute read in place (a fault is filled first).
    static const Value& value(const NSManagedObject& o, size_t index) {
        static const Value null;
        return index < o.entity_->attributes().size() ? o.heldValue(index) : null;
    }
    // An attribute as a new value, without keeping one in the object.
    static Value valueCopy(const NSManagedObject& o, size_t index) {
        return index < o.entity_->attributes().size() ? o.readValue(index) : Value();
    }
    // Attribute `index` (< attribute count) as it is now, read in place
    // without making a value (a fault is filled first): whether it is null;
    // the text of a text attribute, the bytes of a data attribute, the
    // integer of an integer or boolean attribute; empty or 0 for a null or a
    // text or data attribute asked for the other. Texts and bytes are valid
    // until the object changes.
    static bool isNullInPlace(const NSManagedObject& o, size_t index) {
        o.fill();
        if (o.holdsRow()) return o.rowOf(index).isNull(index);
        return std::get<std::vector<Value>>(o.storage_)[index].isNull();
    }
    static std::string_view textInPlace(const NSManagedObject& o, size_t index) {
        o.fill();
        if (o.holdsRow()) return o.rowOf(index).text(index);
        const std::string* text = std::get<std::vector<Value>>(o.storage_)[index].string();
        return text ? std::string_view(*text) : std::string_view();
    }
    static std::span<const uint8_t> bytesInPlace(const NSManagedObject& o, size_t index) {
        o.fill();
        if (o.holdsRow()) return o.rowOf(index).bytes(index);
        const Bytes* bytes = std::get<std::vector<Value>>(o.storage_)[index].data();
        return bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>();
    }
    static int64_t integerInPlace(const NSManagedObject& o, size_t index) {
        o.fill();
        if (o.holdsRow()) return o.rowOf(index).integer(index);
        return std::get<std::vector<Value>>(o.storage_)[index].integer().value_or(0);
    }
    // Whether the object answers its attributes from its stored row.
    static bool isCompact(const NSManagedObject& o) { return o.storage() != Storage::Values; }
    static bool isFault(const NSManagedObject& o) { return o.storage() == Storage::Fault; }
    // The relationship slots, one per relationship (made now for a stored
    // object that had none).
    static std::span<Slot> slots(NSManagedObject& o) {
        o.fill();
        o.makeSlots();
        return o.slotList();
    }
    // The slots as they are, without making them: empty for a stored object
    // whose to-one keys are all none and whose sets were never read.
    static std::span<Slot> slotsIfAny(NSManagedObject& o) {
        o.fill();
        return o.slotList();
    }
    // The slot of relationship `r`, or null when the object has none yet.
    static const Slot* slotIfAny(const NSManagedObject& o, size_t r) {
        o.fill();
        return r < o.slotList().size() ? &o.slots_[r] : nullptr;
    }
    static int64_t toOneKey(const NSManagedObject& o, size_t relationship) {
        o.fill();
        return relationship < o.slotList().size() ? o.slots_[relationship].toOne : 0;
    }
    // Gives a fault or a new stored object its row: the attribute values and
    // the to-one keys (relationship index, key).
    static void setRow(NSManagedObject& o, CompactRow row, const std::vector<size_t>& toOne, const int64_t* keys) {
        o.storage_ = std::move(row);
        o.held_.clear();
        // A stored object gets its slots with its first to-one key.
        for (size_t j = 0; j < toOne.size(); ++j) {
            if (keys[j]) o.makeSlots();
            if (toOne[j] < o.slotList().size()) o.slots_[toOne[j]].toOne = keys[j];
        }
    }
    // Gives a new stored object the row of a fetch of some attributes only:
    // those cells, the to-one keys, and the batch it reads the rest with.
    static void setPartialRow(NSManagedObject& o, CompactRow held, std::shared_ptr<PartialBatch> batch,
                              const std::vector<size_t>& toOne, const int64_t* keys) {
        auto partial = std::make_unique<PartialRow>();
        partial->held = std::move(held);
        partial->batch = std::move(batch);
        setRow(o, CompactRow(), toOne, keys);
        o.storage_ = std::move(partial);
    }
    // Whether the object still waits for the rest of its row from `batch`.
    static bool awaitsRest(const NSManagedObject& o, const PartialBatch& batch) {
        if (o.storage() != Storage::Partial) return false;
        const PartialRow& partial = *std::get<std::unique_ptr<PartialRow>>(o.storage_);
        return partial.batch.get() == &batch && partial.rest.empty();
    }
    // Gives a partial object the rest of its row (cells of the attributes it was fetched without).
    static void setRest(NSManagedObject& o, CompactRow rest) {
        std::get<std::unique_ptr<PartialRow>>(o.storage_)->rest = std::move(rest);
    }
    // Makes a stored object a fault of `batch`.
    static void setFault(NSManagedObject& o, std::shared_ptr<FaultBatch> batch) {
        o.storage_ = std::move(batch);
        o.held_.clear();
    }
    static std::unique_ptr<Snapshot>& snapshot(NSManagedObject& o) { return o.snapshot_; }

    // The context the object is registered with, also while it is deleted.
    static std::shared_ptr<NSManagedObjectContext> owner(const NSManagedObject& o) { return o.context_.lock(); }

    // Binds a new object to its entity, context and primary key, with empty
    // relationships, and empty values unless it is stored (Clean), which gets
    // its row or becomes a fault next.
    static void attach(NSManagedObject& o, std::shared_ptr<const NSEntityDescription> entity,
                       std::weak_ptr<NSManagedObjectContext> context, int64_t key, State state) {
        o.entity_ = std::move(entity);
        o.context_ = std::move(context);
        o.pk_ = key;
        o.state_ = state;
        if (state != State::Clean) o.storage_.emplace<std::vector<Value>>(o.entity_->attributes().size());
        // A stored object makes its slots when it first needs them.
        if (state != State::Clean) o.makeSlots();
    }
};

}  // namespace platform
