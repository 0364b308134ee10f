#pragma once

#include <filesystem>
#include <functional>

#include "platform/foundation/Error.h"

namespace platform {

// Coordinated file access between processes and threads: an advisory lock
// on the item's byte of the device's lock file ("Library/.coordination.lock"
// of the device folder), shared for reading, exclusive for writing, held
// while the accessor runs. The item's folder is made when missing; no file
// is made beside the item. Processes that coordinate the same items share
// the device folder.
class NSFileCoordinator {
public:
    using Accessor = std::function<void(const std::filesystem::path&)>;

    static bool coordinateReadingItemAtURL(const std::filesystem::path& url, const Accessor& accessor,
                                           Error* error = nullptr);
    static bool coordinateWritingItemAtURL(const std::filesystem::path& url, const Accessor& accessor,
                                           Error* error = nullptr);
};

}  // namespace platform
