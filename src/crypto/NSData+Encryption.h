#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/Bytes.h"

namespace kestrin::Encryption {

// A new buffer: `data` decrypted with the old key (skipped when there is none,
// so clear data is simply encrypted), then encrypted with the new key. `data`
// is not changed. nullopt for empty data, and when the old key does not
// decrypt it (wrong key or corrupted data), so a value is never wrapped in a
// second layer of encryption.
std::optional<platform::Bytes> reencryptDataWithOldKey(const platform::Bytes& data,
                                                      std::optional<std::span<const uint8_t>> oldKey,
                                                      std::span<const uint8_t> newKey);

// Overwrites every byte of the buffer with zero (its length is kept).
void wipeMemory(platform::Bytes& data);

}  // namespace kestrin::Encryption
