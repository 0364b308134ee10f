#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// What the backend learns of a share's access key: the sender gives it the
// verifier at creation, a recipient proves the key with the proof. The proof
// is PBKDF2-HMAC-SHA256 of the access key salted with "kestrin-share-proof:"
// and the share's salt text (10000 rounds, 32 bytes), the verifier SHA-256 of
// the proof's bytes, both as 64 lower-case hexadecimal characters. Neither is
// the share key (another function and salt). The proof opens the share's
// package on the backend: it is never logged, shown or stored.
class SharingKeyProof {
public:
    static constexpr const char* kSaltPrefix = "kestrin-share-proof:";
    static constexpr int kRounds = 10000;
    // Bytes of a proof.
    static constexpr std::size_t kProofBytes = 32;

    // The proof of the access key for the share's salt; nullopt only when the
    // crypto library fails.
    static std::optional<std::string> proof(std::string_view accessKey, std::string_view salt);
    // The verifier of the access key for the share's salt (nullopt as above).
    static std::optional<std::string> verifier(std::string_view accessKey, std::string_view salt);
};

}  // namespace kestrin
