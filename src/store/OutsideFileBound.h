#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

// The largest file of each kind taken from outside (another device's
// container copy, the Dropbox app folder): property lists get a small bound,
// far above any the app writes; encrypted documents and pictures the largest
// file the cloud takes, which real photos and videos never reach. A file is
// measured from its size before any of it is read, so memory stays bounded.
class OutsideFileBound {
public:
    static constexpr uint64_t kPropertyListBytes = uint64_t{16} << 20;
    static constexpr uint64_t kDataBytes = uint64_t{4} << 30;
    static constexpr long kErrorTooLarge = 27;
    static constexpr const char* kErrorDomain = "KestrinOutsideFileErrorDomain";

    // The bound of the file's kind, told by its name.
    static uint64_t boundFor(const std::filesystem::path& file);
    // The refusal of a file of `size` bytes over the bound of its kind (its
    // description names the item or category whose file it is, the file and
    // both sizes); nothing when it is within the bound.
    static std::optional<platform::Error> refusal(const std::filesystem::path& file, uint64_t size);
    // The same measured from the file on disk (a file that cannot be measured
    // is left to its reader).
    static std::optional<platform::Error> refusal(const std::filesystem::path& file);
    // "item <ID>", "category <ID>" or the folder's name: whose file it is.
    static std::string ownerOf(const std::filesystem::path& file);
};

}  // namespace kestrin
