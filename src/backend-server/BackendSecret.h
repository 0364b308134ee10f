#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::backend {

// 32 bytes that stand for a share's credential: a write secret, a proof of an
// access key, or a SHA-256 digest of one. They travel as 64 lower-case hex
// characters. The bytes are overwritten before they are released (on
// destruction and assignment, and in a moved-from value) and never logged.
class BackendSecret {
public:
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kHexLength = 2 * kSize;
    using Bytes = std::array<unsigned char, kSize>;

    // 32 random bytes; nullopt when the system's random source fails.
    static std::optional<BackendSecret> random();
    // The bytes of 64 lower-case hex characters; nullopt for any other text.
    static std::optional<BackendSecret> fromHex(std::string_view text);
    // The bytes as given (a digest read back from the database).
    static std::optional<BackendSecret> fromBytes(const void* data, std::size_t size);

    BackendSecret(const BackendSecret& other) = default;
    BackendSecret& operator=(const BackendSecret& other);
    BackendSecret(BackendSecret&& other) noexcept;
    BackendSecret& operator=(BackendSecret&& other) noexcept;
    ~BackendSecret();

    // SHA-256 of the bytes.
    BackendSecret digest() const;
    // Whether the two hold the same bytes, in time that does not depend on where they differ.
    bool equals(const BackendSecret& other) const;
    std::string hex() const;
    const Bytes& bytes() const { return bytes_; }

private:
    BackendSecret() = default;
    void wipe() noexcept;

    Bytes bytes_{};
};

}  // namespace kestrin::backend
