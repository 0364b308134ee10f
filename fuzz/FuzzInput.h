#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin::fuzz {

inline platform::Bytes bytesOf(const uint8_t* data, size_t size) { return platform::Bytes(data, data + size); }

inline std::string textOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process for targets whose parser reads files; made once,
// emptied by the target after each input.
std::filesystem::path scratchFolder();

// Writes the input to `path` (owner-only); false when it cannot.
bool writeInput(const std::filesystem::path& path, const uint8_t* data, size_t size);

}  // namespace kestrin::fuzz
