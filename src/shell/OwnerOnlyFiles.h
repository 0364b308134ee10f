#pragma once

#include <cstddef>
#include <filesystem>

namespace kestrin {

// Keeps what the app stores owner-only. Files and folders made by earlier
// versions, or under a looser umask, are narrowed at start-up.
class OwnerOnlyFiles {
public:
    // Takes the group and other permissions off `root` and everything below
    // it (a folder ends at 0700 at most, a plain file at 0600). Symbolic links
    // are neither changed nor followed; items that cannot be changed are
    // skipped and logged. Answers the number of items narrowed.
    static std::size_t tightenFolder(const std::filesystem::path& root);
};

}  // namespace kestrin
