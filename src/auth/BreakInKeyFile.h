#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"

namespace kestrin {

// The key the break-in records are sealed to: an X25519 pair whose public
// half lies in the clear, so that records are written while the vault is
// locked, and whose private half is sealed under the vault's data key, so
// that they are read only after an unlock. One file, "KBK1" | public key (32)
// | the private key sealed under the data key, bound to the public key
// (SealedBox::sealWithSecret). Written atomically and owner-only. Stateless;
// main thread (the file is the break-in folder's).
class BreakInKeyFile {
public:
    static constexpr const char* kFileName = "wrongloginKey";

    // The public key of the file; nothing when it is missing or not of the form.
    static std::optional<platform::Bytes> readPublicKey(const std::filesystem::path& file);
    // The private key, opened with the data key. A missing file gets a new
    // pair. A file that is damaged or that the data key does not open is moved
    // aside (reported in the log, never overwritten) and a new pair made: the
    // records sealed to the old one cannot be read any more, and are kept
    // aside by their reader. Nothing when no pair can be made or written.
    static std::optional<SecureBytes> openOrCreate(const std::filesystem::path& file,
                                                   std::span<const uint8_t> dataKey);

    // The form of the file (for the reader above and the fuzz target): the
    // public key and the private key, when the bytes hold a pair that the
    // data key opens and whose halves match.
    struct Pair {
        platform::Bytes publicKey;
        SecureBytes privateKey;
    };
    static std::optional<platform::Bytes> publicKeyOfBytes(std::span<const uint8_t> bytes);
    static std::optional<Pair> openBytes(std::span<const uint8_t> bytes, std::span<const uint8_t> dataKey);
    static std::optional<platform::Bytes> bytesOfPair(const Pair& pair, std::span<const uint8_t> dataKey);
};

}  // namespace kestrin
