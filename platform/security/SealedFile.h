#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Bytes.h"

namespace platform {

// A file sealed with AES-256-GCM under the device's private sealing key
// ("Private Settings/sealing.key" in the device folder, made once with a
// random key). Tampering or another device's key makes read() answer nullopt.
class SealedFile {
public:
    static std::optional<Bytes> read(const std::filesystem::path& path);
    // Writes atomically with mode 0600.
    static bool write(const std::filesystem::path& path, const Bytes& clear);
};

}  // namespace platform
