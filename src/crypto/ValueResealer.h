#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "crypto/OpenSSLCipher.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"

namespace kestrin {

// Moves sealed text values from one data key to another, value after value,
// with both keys set up once: a re-encryption of a whole vault opens and
// seals again a hundred thousand short values, and a key schedule per value
// would cost more than the values themselves. Each value is opened with the
// old key; only a non-empty, valid UTF-8 text is sealed with the new key (a
// value under another key is never wrapped twice). The result equals
// decryptWithBinaryKey then encryptWithBinaryKey of the same bytes. Short
// values pass through one stack buffer, wiped before returning; longer ones
// go through the general in-place cipher. The formed keys are wiped when the
// resealer goes. Not copyable; one thread at a time.
class ValueResealer {
public:
    enum class Outcome {
        Resealed,  // `out` holds the value sealed with the new key
        NotOpened, // the old key does not open it (another key, damage): `out` untouched
        NotText,   // it opens to an empty or non-UTF-8 result: `out` untouched
        Failed,    // the cipher failed: `out` untouched
    };

    // Keys of any length, formed into 32 bytes as the cipher forms them.
    ValueResealer(std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey);
    ~ValueResealer();
    ValueResealer(const ValueResealer&) = delete;
    ValueResealer& operator=(const ValueResealer&) = delete;

    // Whether both keys could be set up; a resealer that is not ready answers Failed.
    bool ready() const { return ready_; }

    // Re-seals `sealed` into `out` (its earlier content replaced; `sealed`
    // and `out` must not share storage).
    Outcome reseal(std::span<const uint8_t> sealed, platform::Bytes& out);

private:
    Outcome resealLong(std::span<const uint8_t> sealed, platform::Bytes& out);
    // Seals `length` clear bytes, padding them in place (the buffer has room for a block more).
    bool sealShort(uint8_t* clear, std::size_t length, platform::Bytes& out);

    SecureBytes oldForm_;
    SecureBytes newForm_;
    OpenSSLCipher opener_;
    OpenSSLCipher sealer_;
    bool ready_ = false;
};

}  // namespace kestrin
