#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Raw bytes: the stand-in for the platform's data objects.
using Bytes = std::vector<uint8_t>;

// The bytes of a text, without a terminating zero.
inline Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The bytes read back as text; no encoding check is made.
inline std::string toString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace platform
