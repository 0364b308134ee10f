/*
 * Reads and writes the properties of one object in whichever form it holds them: a fault, a whole
 * stored row, a partial row or one value per attribute. Attribute reads call fill() first, so that
 * no fault is left, then go to the row through rowOf() or to the value vector. Writes go through
 * setValue, which converts the value, expands a row into values and tells the context.
 * Relationship calls check name, kind and state here and leave the work to the context.
 */
#include "platform/coredata/NSManagedObject.h"

#include "platform/coredata/ContextFetcher.h"
#include "platform/coredata/FaultBatch.h"
#include "platform/coredata/ManagedObjectAccess.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/log/DDLog.h"

namespace platform {

namespace {

// The entity of an object made outside any context: it has no properties.
const std::shared_ptr<const NSEntityDescription>& detachedEntity() {
    // One description shared by all objects made this way, so entity() has something to
    // dereference from construction on.
    static const auto entity = std::make_shared<const NSEntityDescription>("");
    return entity;
}

}  // namespace

NSManagedObject::NSManagedObject() : entity_(detachedEntity()) {}

NSManagedObject::~NSManagedObject() {
    if (state_ == State::Detached) return;
    // The lock fails once the context itself is being destroyed, so objects released with it do
    // not call back into it. The object goes by reference because no shared_ptr to it can be made
    // any more.
    if (auto context = context_.lock()) context->forget(*this);
}

std::shared_ptr<NSManagedObjectContext> NSManagedObject::managedObjectContext() const {
    // A deleted object still keeps context_; only its state hides the context here. The destructor
    // therefore reads context_ directly.
    if (state_ == State::Detached || state_ == State::Deleted) return nullptr;
    return context_.lock();
}

bool NSManagedObject::hasManagedObjectContext() const {
    return state_ != State::Detached && state_ != State::Deleted && !context_.expired();
}

void NSManagedObject::fill() const {
    if (storage() != Storage::Fault) return;
    // Filling changes how the values are held, not what they are: an object
    // is never made const, so the cast is sound.
    auto& self = const_cast<NSManagedObject&>(*this);
    // A copy of the pointer, because filling replaces the storage_ that holds the original, and
    // the batch must outlive the call.
    auto batch = std::get<std::shared_ptr<FaultBatch>>(storage_);
    if (auto context = context_.lock(); context && batch) ContextFetcher(*context).fillFaults(*entity_, *batch);
    // Still a fault means that no row arrived, also when the context or the batch was missing.
    if (storage() != Storage::Fault) return;
    DDLogError("The stored row of {} {} is gone; it reads without values", entity_->name(), pk_);
    // One null value per attribute: every attribute index stays in range, and the object is no
    // longer a fault, so later reads do not query again.
    self.storage_.emplace<std::vector<Value>>(entity_->attributes().size());
}

const CompactRow& NSManagedObject::rowOf(size_t index) const {
    // Callers test holdsRow() first: for values or a fault, the std::get below would throw. For a
    // partial object fetched with attributes 0 and 2, index 2 is answered from `held`, while index
    // 1 has fillRest() run, unless the batch is already filled, and is answered from `rest`.
    if (storage() == Storage::Compact) return row();
    const PartialRow& partial = *std::get<std::unique_ptr<PartialRow>>(storage_);
    if ((*partial.batch->held)[index]) return partial.held;
    if (!partial.batch->filled) fillRest();
    return partial.rest;
}

void NSManagedObject::fillRest() const {
    // The batch is shared with the other objects: it is held while they are filled.
    const auto batch = std::get<std::unique_ptr<PartialRow>>(storage_)->batch;
    // Tried once per batch: the flag below is set whether or not rows came, so no object of the
    // batch asks again.
    if (auto context = context_.lock()) ContextFetcher(*context).fillRest(*entity_, *batch);
    // Without its context (or its row), the rest of the object reads without values.
    batch->filled = true;
}

void NSManagedObject::expand() {
    fill();
    // After fill() the object holds either a row or values; with values there is nothing left to
    // do.
    if (!holdsRow()) return;
    const auto& attributes = entity_->attributes();
    // Built apart from storage_, since rowOf() reads the row there until the last attribute is
    // converted. For a partial object the loop itself triggers reading the rest.
    std::vector<Value> values(attributes.size());
    for (size_t i = 0; i < attributes.size(); ++i) values[i] = rowOf(i).value(i, attributes[i].attributeType());
    storage_ = std::move(values);
    // These values were made from the row just replaced. References handed out by heldValue() end
    // here.
    held_.clear();
}

Value NSManagedObject::readValue(size_t index) const {
    fill();
    if (holdsRow()) return rowOf(index).value(index, entity_->attributes()[index].attributeType());
    const auto& values = std::get<std::vector<Value>>(storage_);
    // A newly constructed object has an empty vector, so an index past its end reads as null.
    return index < values.size() ? values[index] : Value();
}

const Value& NSManagedObject::heldValue(size_t index) const {
    static const Value none;
    fill();
    if (!holdsRow()) {
        const auto& values = std::get<std::vector<Value>>(storage_);
        return index < values.size() ? values[index] : none;
    }
    for (const auto& [place, value] : held_)
        if (place == index) return value;
    // A forward_list never moves its nodes, so references answered earlier stay valid when another
    // attribute is added. The search above keeps it to one entry per attribute.
    held_.emplace_front(index, rowOf(index).value(index, entity_->attributes()[index].attributeType()));
    return held_.front().second;
}

Value NSManagedObject::valueForKey(std::string_view key) const {
    auto index = entity_->attributeIndex(key);
    return index ? readValue(*index) : Value();
}

bool NSManagedObject::setValue(Value&& value, std::string_view key) {
    // Checked first, so that a write that cannot succeed does not fill a fault.
    if (state_ == State::Detached || state_ == State::Deleted || context_.expired()) return false;
    auto index = entity_->attributeIndex(key);
    if (!index) return false;
    // The caller's value is moved from here, even if the conversion below then refuses it.
    Value converted = std::move(value);
    if (!entity_->attributes()[*index].coerce(converted)) return false;
    // Writing the value already held succeeds without marking anything changed: setting 5 over 5
    // leaves a clean object clean. Comparing after the conversion means both sides are of the
    // attribute's kind.
    if (readValue(*index) == converted) return true;
    // Locked for the rest of the method, so the context cannot go away between the calls below.
    auto context = context_.lock();
    if (!context) return false;
    // Must come before values(), which throws while the object still holds a row.
    expand();
    // Only a clean object has a saved state to keep before its first change.
    if (state_ == State::Clean) context->willChange(*this);
    // Highest values the context keeps follow the writes that can move them.
    auto& watches = context->highestValues_;
    if (!watches.follows(entity_->index(), *index)) {
        values()[*index] = std::move(converted);
    } else {
        // The order matters: beforeWrite() runs while the old value is in place, and afterWrite()
        // receives its answer once the new one is.
        const auto before = watches.beforeWrite(*this, *index);
        values()[*index] = std::move(converted);
        watches.afterWrite(*this, before);
    }
    context->noteValue(*this, *index);
    return true;
}

Value NSManagedObject::valueForKeyPath(const std::string& keyPath) const {
    // Each call takes one step: "a.b.c" follows a, then passes "b.c" on to that object, which
    // follows b and reads attribute c. A to-many name on the way ends in null, as
    // objectForRelationship() refuses it.
    size_t dot = keyPath.find('.');
    if (dot == std::string::npos) return valueForKey(keyPath);
    auto next = objectForRelationship(keyPath.substr(0, dot));
    return next ? next->valueForKeyPath(keyPath.substr(dot + 1)) : Value();
}

std::shared_ptr<NSManagedObject> NSManagedObject::objectForRelationship(const std::string& name) const {
    const auto* r = entity_->relationshipNamed(name);
    // Only a detached object is refused, and context_ is used directly, so a deleted object can
    // still be followed. The setters ask managedObjectContext() instead and refuse it.
    if (!r || r->isToMany() || state_ == State::Detached) return nullptr;
    auto context = context_.lock();
    return context ? context->resolveToOne(*this, *r) : nullptr;
}

bool NSManagedObject::setObjectForRelationship(const std::shared_ptr<NSManagedObject>& object,
                                               const std::string& name) {
    const auto* r = entity_->relationshipNamed(name);
    auto context = managedObjectContext();
    if (!r || r->isToMany() || !context) return false;
    return context->setToOne(*this, *r, object);
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObject::objectsForRelationship(const std::string& name) const {
    const auto* r = entity_->relationshipNamed(name);
    if (!r || !r->isToMany() || state_ == State::Detached) return {};
    auto context = context_.lock();
    if (!context) return {};
    // The context needs a non-const object here; the cast is sound for the reason given in fill().
    return context->members(const_cast<NSManagedObject&>(*this), *r);
}

bool NSManagedObject::addObjectToRelationship(const std::shared_ptr<NSManagedObject>& object, const std::string& name) {
    const auto* r = entity_->relationshipNamed(name);
    auto context = managedObjectContext();
    if (!r || !r->isToMany() || !context) return false;
    return context->addMember(*this, *r, object);
}

bool NSManagedObject::removeObjectFromRelationship(const std::shared_ptr<NSManagedObject>& object,
                                                   const std::string& name) {
    const auto* r = entity_->relationshipNamed(name);
    auto context = managedObjectContext();
    if (!r || !r->isToMany() || !context) return false;
    return context->removeMember(*this, *r, object);
}

// Numbers, dates and booleans are read as values (no allocation); texts and
// bytes are answered straight from where they are held, copied only by the
// accessors that answer a copy.
std::optional<std::string_view> NSManagedObject::stringInPlace(const char* key) const {
    auto index = entity_->attributeIndex(key);
    if (!index) return std::nullopt;
    fill();
    if (holdsRow()) {
        const CompactRow& row = rowOf(*index);
        // The kind is tested before the row is read as text, so an attribute of another kind reads
        // as none.
        if (entity_->attributes()[*index].attributeType() != NSAttributeType::String || row.isNull(*index))
            return std::nullopt;
        return row.text(*index);
    }
    // string() answers null for a missing value or another kind. Otherwise the view points into
    // the stored value and lasts only as long as that does.
    if (const auto* s = std::get<std::vector<Value>>(storage_)[*index].string()) return std::string_view(*s);
    return std::nullopt;
}

std::optional<std::span<const uint8_t>> NSManagedObject::dataInPlace(const char* key) const {
    auto index = entity_->attributeIndex(key);
    if (!index) return std::nullopt;
    fill();
    if (holdsRow()) {
        const CompactRow& row = rowOf(*index);
        if (entity_->attributes()[*index].attributeType() != NSAttributeType::Binary || row.isNull(*index))
            return std::nullopt;
        // The span points into the row the object holds, so expand() ends it at the first change.
        return row.bytes(*index);
    }
    if (const auto* d = std::get<std::vector<Value>>(storage_)[*index].data()) return std::span<const uint8_t>(*d);
    return std::nullopt;
}

std::optional<std::string> NSManagedObject::stringValue(const char* key) const {
    auto text = stringInPlace(key);
    return text ? std::optional<std::string>(std::in_place, *text) : std::nullopt;
}

std::optional<int64_t> NSManagedObject::integerValue(const char* key) const {
    auto index = entity_->attributeIndex(key);
    // Uses readValue() rather than heldValue(), so reading a number leaves nothing behind in
    // held_.
    return index ? readValue(*index).integer() : std::nullopt;
}
std::optional<double> NSManagedObject::doubleValue(const char* key) const {
    auto index = entity_->attributeIndex(key);
    return index ? readValue(*index).real() : std::nullopt;
}
std::optional<bool> NSManagedObject::boolValue(const char* key) const {
    auto index = entity_->attributeIndex(key);
    return index ? readValue(*index).boolean() : std::nullopt;
}

std::optional<Date> NSManagedObject::dateValue(const char* key) const {
    auto index = entity_->attributeIndex(key);
    if (!index) return std::nullopt;
    // Kept in a local because date() answers a pointer into the value, which must live until the
    // date is copied out.
    const Value v = readValue(*index);
    if (const auto* d = v.date()) return *d;
    return std::nullopt;
}

std::optional<Bytes> NSManagedObject::dataValue(const char* key) const {
    auto bytes = dataInPlace(key);
    return bytes ? std::optional<Bytes>(std::in_place, bytes->begin(), bytes->end()) : std::nullopt;
}

void NSManagedObject::setStringValue(const char* key, const std::optional<std::string>& value) {
    // An empty optional stores null. The answer of setValue is dropped here and in the setters
    // below, so a refused write leaves the object as it was without telling the caller.
    setValue(value ? Value(*value) : Value(), key);
}
void NSManagedObject::setIntegerValue(const char* key, std::optional<int64_t> value) {
    // The cast gives the same integer type that coerce() builds its values from, whatever type
    // int64_t names on the platform.
    setValue(value ? Value(static_cast<long long>(*value)) : Value(), key);
}
void NSManagedObject::setDoubleValue(const char* key, std::optional<double> value) {
    setValue(value ? Value(*value) : Value(), key);
}
void NSManagedObject::setBoolValue(const char* key, std::optional<bool> value) {
    setValue(value ? Value(*value) : Value(), key);
}
void NSManagedObject::setDateValue(const char* key, std::optional<Date> value) {
    setValue(value ? Value(*value) : Value(), key);
}
void NSManagedObject::setDataValue(const char* key, const std::optional<Bytes>& value) {
    // The bytes are copied once into a temporary Value, which setValue then takes over by moving.
    setValue(value ? Value(*value) : Value(), key);
}

}  // namespace platform
