#pragma once

#include <string>
#include <string_view>

namespace platform {

// What a client shows the backend service to act on a share: the share's
// write secret (made by the service at the record's creation, known to the
// sender's device only) or a proof of its access key. Each travels as 64
// lower-case hex characters in its own request header. The value is wiped
// when it is released or replaced; it is never logged.
class BackendCredential {
public:
    enum class Kind { WriteSecret, KeyProof };
    static constexpr const char* kWriteSecretHeader = "X-Kestrin-Write-Secret";
    static constexpr const char* kKeyProofHeader = "X-Kestrin-Key-Proof";
    static constexpr std::size_t kValueLength = 64;

    Kind kind;
    std::string value;

    BackendCredential(Kind kind, std::string value) : kind(kind), value(std::move(value)) {}
    static BackendCredential writeSecret(std::string value) { return {Kind::WriteSecret, std::move(value)}; }
    static BackendCredential keyProof(std::string value) { return {Kind::KeyProof, std::move(value)}; }

    BackendCredential(const BackendCredential& other) : kind(other.kind), value(other.value) {}
    // The moved-from credential is left empty and wiped.
    BackendCredential(BackendCredential&& other) noexcept;
    BackendCredential& operator=(const BackendCredential& other);
    BackendCredential& operator=(BackendCredential&& other) noexcept;
    ~BackendCredential();

    // The request header that carries it.
    const char* headerName() const { return kind == Kind::WriteSecret ? kWriteSecretHeader : kKeyProofHeader; }
    // True for 64 lower-case hex characters, the only form the service takes.
    static bool isWellFormed(std::string_view value);

    // Overwrites the bytes of a text (its whole capacity) and empties it.
    static void wipe(std::string& text) noexcept;
};

}  // namespace platform
