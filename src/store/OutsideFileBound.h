#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The largest file of each kind taken from outside (another device's
// container copy, the Dropbox app folder, a handed package, the extension's
// shared file, key records): property lists get a small bound,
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
    // The refusal of a file of `size` bytes over `bound`, described as above.
    static std::optional<platform::Error> refusalOver(const std::filesystem::path& file, uint64_t size,
                                                      uint64_t bound);

    // The whole content of a file within the bound of its kind (or within
    // `bound` when one is given). A file over it is never read: nullopt with
    // its refusal (kErrorDomain, kErrorTooLarge), also when it grows past the
    // bound while it is read; nullopt with the system's error when it cannot
    // be read.
    static std::optional<platform::Bytes> readData(const std::filesystem::path& file,
                                                   platform::Error* error = nullptr,
                                                   std::optional<uint64_t> bound = std::nullopt);
    // The property list in a file, read only within the property-list bound
    // (whatever the file's name); errors as readData, or the parser's.
    static std::optional<platform::Value> readPropertyList(const std::filesystem::path& file,
                                                           platform::Error* error = nullptr);
    // Whether the error is the refusal of a file over its bound.
    static bool isRefusal(const platform::Error& error);

    // "item <ID>", "category <ID>" or the folder's name: whose file it is.
    static std::string ownerOf(const std::filesystem::path& file);
};

}  // namespace kestrin
