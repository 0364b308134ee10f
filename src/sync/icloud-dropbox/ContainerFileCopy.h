#pragma once

#include <filesystem>

namespace kestrin {

// Copies between a store and the cloud container. A copy is coordinated,
// replaces the destination in one rename, creates missing parent folders and
// keeps the source's modification time, so that "newer" compares the times
// at which the content was written, not when it was copied: a file copied
// back and forth keeps its time and is never copied again for nothing.
class ContainerFileCopy {
public:
    // Copies `source` onto `destination`; NO when the source is no regular
    // file (a link is refused) or the copy failed (the coordinator's
    // failure is reported with "coordonateCopyFileToURL").
    static bool copyReplacing(const std::filesystem::path& source, const std::filesystem::path& destination);
    // Whether `file` was last written strictly after `other`; YES when
    // `other` does not exist, NO when `file` does not.
    static bool isNewer(const std::filesystem::path& file, const std::filesystem::path& other);
    // Whether a regular file with a visible name lies anywhere under `folder`.
    static bool holdsAnyFile(const std::filesystem::path& folder);
    // A regular file, not a link to one.
    static bool isRegularFile(const std::filesystem::path& file);
};

}  // namespace kestrin
