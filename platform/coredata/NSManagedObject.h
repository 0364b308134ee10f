#pragma once

#include <cstdint>
#include <forward_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/coredata/CompactRow.h"
#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSManagedObjectID.h"
#include "platform/coredata/PartialRow.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace platform {

class NSManagedObjectContext;
struct FaultBatch;

// One stored record. Objects are made by their context (insertion, fetch,
// relationship traversal) and a context has at most one object per row.
// Attribute values are platform::Values of the attribute's kind;
// relationships hold objects. A fetched object keeps its stored row as one
// compact record and makes a value only when an attribute is asked for; its
// first change turns it into one value per attribute. A fault holds only its
// key and is filled from the store on first access, together with the faults
// fetched in the same batch. An object fetched with some attributes only
// reads the rest of its row on the first access to another one (see
// NSFetchRequest::partialAttributes). Changes are tracked by the context until it
// saves or rolls back. Not thread-safe: use an object on its context's thread.
class NSManagedObject : public std::enable_shared_from_this<NSManagedObject> {
public:
    NSManagedObject();
    virtual ~NSManagedObject();
    NSManagedObject(const NSManagedObject&) = delete;
    NSManagedObject& operator=(const NSManagedObject&) = delete;

    const NSEntityDescription& entity() const { return *entity_; }
    NSManagedObjectID objectID() const { return {entity_.get(), pk_}; }

    // The owning context; nullptr once the object is deleted (until a
    // rollback brings it back) or when the context is gone.
    std::shared_ptr<NSManagedObjectContext> managedObjectContext() const;
    // Whether managedObjectContext() would answer one, without taking a hold on it.
    bool hasManagedObjectContext() const;

    bool isInserted() const { return state_ == State::Inserted; }
    bool isUpdated() const { return state_ == State::Updated; }
    // Deleted in its context and not yet saved.
    bool isDeleted() const { return state_ == State::Deleted; }
    bool hasChanges() const { return isInserted() || isUpdated() || isDeleted(); }
    // Whether the object holds only its key so far (it fills on first access).
    bool isFault() const { return storage() == Storage::Fault; }

    // The value of an attribute; null when it has none or the entity has no
    // attribute of that name.
    Value valueForKey(std::string_view key) const;
    // Sets an attribute, converting numbers to its kind. False (nothing
    // changed) for an unknown key, a value of another kind, or an object
    // without context.
    bool setValue(const Value& value, std::string_view key) { return setValue(Value(value), key); }
    bool setValue(Value&& value, std::string_view key);
    // "REL.REL.ATTRIBUTE" through to-one relationships; null when any step is
    // missing.
    Value valueForKeyPath(const std::string& keyPath) const;

    // The object of a to-one relationship, or nullptr.
    std::shared_ptr<NSManagedObject> objectForRelationship(const std::string& name) const;
    // Sets a to-one relationship (nullptr clears it) and keeps its inverse in
    // step. False when the name is not a to-one relationship, the object is
    // of another entity or belongs to another context.
    bool setObjectForRelationship(const std::shared_ptr<NSManagedObject>& object, const std::string& name);
    // The objects of a to-many relationship (an unordered set); empty for an
    // unknown name.
    std::vector<std::shared_ptr<NSManagedObject>> objectsForRelationship(const std::string& name) const;
    // Adds to / removes from a to-many relationship, keeping the inverse in
    // step. Adding an object already there, or removing one that is not,
    // changes nothing.
    bool addObjectToRelationship(const std::shared_ptr<NSManagedObject>& object, const std::string& name);
    bool removeObjectFromRelationship(const std::shared_ptr<NSManagedObject>& object, const std::string& name);

protected:
    // Typed access for entity classes; a value of another kind reads as none.
    std::optional<std::string> stringValue(const char* key) const;
    std::optional<int64_t> integerValue(const char* key) const;
    std::optional<double> doubleValue(const char* key) const;
    std::optional<bool> boolValue(const char* key) const;
    std::optional<Date> dateValue(const char* key) const;
    std::optional<Bytes> dataValue(const char* key) const;
    // The stored bytes of a data attribute, read in place (nothing is copied);
    // nullopt when it has none. Valid until an attribute of the object is set,
    // the object is turned into a fault, or the object goes.
    std::optional<std::span<const uint8_t>> dataInPlace(const char* key) const;
    // The same for a text attribute.
    std::optional<std::string_view> stringInPlace(const char* key) const;
    void setStringValue(const char* key, const std::optional<std::string>& value);
    void setIntegerValue(const char* key, std::optional<int64_t> value);
    void setDoubleValue(const char* key, std::optional<double> value);
    void setBoolValue(const char* key, std::optional<bool> value);
    void setDateValue(const char* key, std::optional<Date> value);
    void setDataValue(const char* key, const std::optional<Bytes>& value);

    template <class T>
    std::shared_ptr<T> relatedObject(const char* name) const {
        return std::dynamic_pointer_cast<T>(objectForRelationship(name));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> relatedObjects(const char* name) const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& object : objectsForRelationship(name))
            if (auto typed = std::dynamic_pointer_cast<T>(object)) out.push_back(std::move(typed));
        return out;
    }

private:
    friend class ManagedObjectAccess;

    enum class State : uint8_t { Detached, Clean, Inserted, Updated, Deleted };
    // Where the attribute values are: one general value per attribute, the
    // stored row as fetched, not read yet (a fault), or the stored row
    // fetched with some attributes, the rest read when first asked for.
    enum class Storage : uint8_t { Values, Compact, Fault, Partial };
    // A to-many relationship once read: its objects, and whether a link-table
    // relationship has unsaved changes.
    struct ToMany {
        bool loaded = false;
        bool dirty = false;
        std::vector<std::shared_ptr<NSManagedObject>> objects;
    };
    struct Slot {
        int64_t toOne = 0;  // primary key of the to-one destination, 0 for none
        std::unique_ptr<ToMany> toMany;
    };
    // The saved state, kept from the first change until save or rollback.
    struct Snapshot {
        std::vector<Value> values;
        std::vector<int64_t> toOne;
    };

    // Reads a fault's row (with the rest of its batch); a fault whose row is
    // gone reads as an object without values.
    void fill() const;
    // Turns a compact object into one value per attribute, before a change
    // (a partial one reads the rest of its row first).
    void expand();
    // Whether the object answers its attributes from a stored row (whole or partial).
    bool holdsRow() const { return storage() == Storage::Compact || storage() == Storage::Partial; }
    // The stored row holding attribute `index` (< attribute count) while
    // holdsRow(): a partial object reads the rest of its row (with its
    // batch) when the attribute is not among those it was fetched with.
    const CompactRow& rowOf(size_t index) const;
    // Reads the rest of the rows of a partial object's batch.
    void fillRest() const;
    // Gives the object one slot per relationship when it has none yet.
    void makeSlots() {
        if (!slots_ && !entity_->relationships().empty())
            slots_ = std::make_unique<Slot[]>(entity_->relationships().size());
    }
    // The slots made, one per relationship; empty before makeSlots.
    std::span<Slot> slotList() const {
        return {slots_.get(), slots_ ? entity_->relationships().size() : 0};
    }
    // Attribute `index` (< attribute count) as a new value.
    Value readValue(size_t index) const;
    // Attribute `index` (< attribute count) read in place: a compact object
    // makes the value once and keeps it in held_.
    const Value& heldValue(size_t index) const;

    Storage storage() const { return static_cast<Storage>(storage_.index()); }
    // The attribute values while storage() is Values (empty otherwise).
    std::vector<Value>& values() { return std::get<std::vector<Value>>(storage_); }
    const CompactRow& row() const { return std::get<CompactRow>(storage_); }

    std::shared_ptr<const NSEntityDescription> entity_;
    std::weak_ptr<NSManagedObjectContext> context_;
    int64_t pk_ = 0;
    State state_ = State::Detached;
    // The values, the stored row or the fault's batch, whichever the object
    // holds now: in the order of Storage, one at a time.
    std::variant<std::vector<Value>, CompactRow, std::shared_ptr<FaultBatch>, std::unique_ptr<PartialRow>> storage_;
    static_assert(std::is_same_v<std::variant_alternative_t<size_t(Storage::Compact), decltype(storage_)>, CompactRow>);
    static_assert(std::is_same_v<std::variant_alternative_t<size_t(Storage::Fault), decltype(storage_)>,
                                 std::shared_ptr<FaultBatch>>);
    static_assert(std::is_same_v<std::variant_alternative_t<size_t(Storage::Partial), decltype(storage_)>,
                                 std::unique_ptr<PartialRow>>);
    mutable std::forward_list<std::pair<size_t, Value>> held_;  // while the row is held
    // One per relationship; a stored object read from its row has none
    // until a to-one key or a set needs one (most read objects never do).
    // Their count is the entity's: an array, where a vector would keep it twice.
    std::unique_ptr<Slot[]> slots_;
    std::unique_ptr<Snapshot> snapshot_;
};

}  // namespace platform
