#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/foundation/Bytes.h"

namespace kestrin::extension {

// Reads a picture file named by the shared file, only when its real path
// (links resolved) lies inside the shared cache folder and it is a regular
// file of bounded size: the path comes from another process and must not
// lead the extension to read anything else.
class SharedCacheFile {
public:
    static constexpr std::uintmax_t kMaximumSize = 8u * 1024u * 1024u;

    static bool isInside(const std::filesystem::path& path, const std::filesystem::path& cacheFolder);
    static std::optional<platform::Bytes> read(const std::filesystem::path& path,
                                               const std::filesystem::path& cacheFolder);
};

}  // namespace kestrin::extension
