/*
 * Moves one sealed attribute of a managed object from an old data key to a new one. The overload
 * taking two keys sets up a ValueResealer for this one call and hands over to the other, which
 * reads, re-seals and stores the value.
 */
#include "store/NSManagedObject+Encryption.h"

#include <utility>

#include "crypto/ValueResealer.h"
#include "platform/coredata/NSManagedObject.h"

namespace kestrin::Encryption {

ObjectReencryption reencryptObjectForKey(platform::NSManagedObject& object, std::string_view key,
                                         std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey) {
    ValueResealer resealer(oldKey, newKey);
    return reencryptObjectForKey(object, key, resealer);
}

ObjectReencryption reencryptObjectForKey(platform::NSManagedObject& object, std::string_view key,
                                         ValueResealer& resealer, platform::Value* previous) {
    platform::Value stored = object.valueForKey(key);
    const platform::Bytes* sealed = stored.data();
    if (!sealed || sealed->empty()) return ObjectReencryption::Empty;
    // The value is opened once: the text check and the new seal use the same
    // buffer, which the resealer wipes.
    platform::Bytes resealed;
    if (resealer.reseal(*sealed, resealed) != ValueResealer::Outcome::Resealed) return ObjectReencryption::LeftAsIs;
    if (!object.setValue(platform::Value(std::move(resealed)), key)) return ObjectReencryption::LeftAsIs;
    // Moved out last, because sealed points into stored until the re-seal is done, and only once
    // the new value has been accepted.
    if (previous) *previous = std::move(stored);
    return ObjectReencryption::Reencrypted;
}

}  // namespace kestrin::Encryption
