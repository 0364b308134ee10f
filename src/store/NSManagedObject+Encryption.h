#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {
class NSManagedObject;
class Value;
}

namespace kestrin {
class ValueResealer;
}

namespace kestrin::Encryption {

// What re-encrypting one attribute did.
enum class ObjectReencryption {
    Reencrypted,  // it now holds the value sealed with the new key
    Empty,        // it holds nothing: nothing to do
    LeftAsIs,     // the old key does not open it to text (another key, damage, an empty text): unchanged
};

// Re-seals the encrypted text held in the data attribute `key` of the object
// from the old data key to the new one. The value is opened with the old key
// once; only a non-empty, valid UTF-8 result is sealed again and stored, so a
// value already under another key is never wrapped a second time. The clear
// intermediate is wiped before returning. The object's context is not saved.
ObjectReencryption reencryptObjectForKey(platform::NSManagedObject& object, std::string_view key,
                                         std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey);

// The same with both keys set up once, for callers that move many values.
// With `previous`, a value that was re-sealed leaves the one it replaced there.
ObjectReencryption reencryptObjectForKey(platform::NSManagedObject& object, std::string_view key,
                                         ValueResealer& resealer, platform::Value* previous = nullptr);

}  // namespace kestrin::Encryption
