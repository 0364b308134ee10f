#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin::test {

// Deterministic pseudo-random bytes (not for keys: only test content).
platform::Bytes patternBytes(std::size_t length, uint32_t seed = 1);

// One-shot AES-256-CBC, zero IV, PKCS#7, straight from the library: the
// reference the product's chunked cipher must match. nullopt on failure.
std::optional<platform::Bytes> referenceCipher(const platform::Bytes& input, std::span<const uint8_t, 32> key,
                                               bool encrypt);

// The folder of the crypto fixtures kept in the source tree.
std::filesystem::path cryptoFixtures();

platform::Bytes bytesOf(const std::string& text);

}  // namespace kestrin::test
