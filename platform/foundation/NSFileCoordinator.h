#pragma once

#include <filesystem>
#include <functional>

#include "platform/foundation/Error.h"

namespace platform {

// Coordinated file access between processes and threads: an advisory lock
// (flock) on a lock file beside the item, shared for reading, exclusive for
// writing, held while the accessor runs.
class NSFileCoordinator {
public:
    using Accessor = std::function<void(const std::filesystem::path&)>;

    static bool coordinateReadingItemAtURL(const std::filesystem::path& url, const Accessor& accessor,
                                           Error* error = nullptr);
    static bool coordinateWritingItemAtURL(const std::filesystem::path& url, const Accessor& accessor,
                                           Error* error = nullptr);
};

}  // namespace platform
