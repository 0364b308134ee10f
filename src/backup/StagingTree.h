#pragma once

#include <filesystem>

#include "platform/foundation/Error.h"

namespace kestrin {

// Puts a file or a folder with everything below it at a new place without a
// second copy of the data: files are hard-linked, and copied only where a
// link is impossible (another file system, no link permission). The source
// is only read.
class StagingTree {
public:
    enum class Result { Placed, AlreadyThere, Failed };

    // AlreadyThere, with nothing changed, when something is at `destination`;
    // Failed with an error, and what was placed removed, on any failure.
    static Result place(const std::filesystem::path& source, const std::filesystem::path& destination,
                        platform::Error* error);
};

}  // namespace kestrin
