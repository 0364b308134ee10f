#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"

namespace kestrin {

// How the Touch ID copy of the passcode is sealed: the passcode's UTF-8 bytes
// under a random key of kKeySize bytes that lives in a keychain item of its
// own (the data cipher of the vault, Crypto::encryptWithBinaryKey). Items of
// the older form were sealed with the device identifier, which is no secret;
// they are only ever opened to be sealed again. Stateless; any thread. The
// action extension builds its own copy of this file.
class TouchIDPasswordSeal {
public:
    static constexpr std::size_t kKeySize = 32;

    // A new random key; nothing when the random source fails.
    static std::optional<SecureBytes> newKey();
    // The sealed passcode; nothing for an empty passcode or a key of the wrong size.
    static std::optional<platform::Bytes> seal(const std::string& passcode, std::span<const uint8_t> key);
    // The passcode's bytes; nothing when the key does not open the data.
    static std::optional<SecureBytes> unseal(const platform::Bytes& sealed, std::span<const uint8_t> key);
    // The passcode's bytes of an item of the older form.
    static std::optional<SecureBytes> unsealOlderForm(const platform::Bytes& sealed, const std::string& deviceID);
};

}  // namespace kestrin
