#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/foundation/Error.h"

namespace platform {
class PHAsset;
}

namespace kestrin::Utils {

// Copies a photo-library asset into the file at `url`, replacing any file
// there only once the copy is whole: the bytes go through a hidden work file
// beside it in reads of at most 1 MiB (the last answering 0 bytes), so a
// large video never sits in memory whole and a failed copy leaves nothing
// behind. `reads` gets the number of reads. NO with the error when the asset
// cannot be read or the file cannot be written.
bool exportDataToURL(const platform::PHAsset& asset, const std::filesystem::path& url, platform::Error* error = nullptr,
                     std::size_t* reads = nullptr);

}  // namespace kestrin::Utils
