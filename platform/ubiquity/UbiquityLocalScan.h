#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform {

// One walk of a device's copy of the container: every regular file that
// takes part in synchronisation (hidden names, temporary files of atomic
// writes and symbolic links are passed over), with how it looks on disk and
// the versions kept beside it. Folders deeper than the path limits are not
// entered.
class UbiquityLocalScan {
public:
    struct LocalFile {
        int64_t modifiedNs = 0;  // content change time, nanoseconds since 1970
        int64_t size = 0;
        uint64_t inode = 0;
        std::vector<long> versions;  // numbers of the versions kept beside it
        bool hasUnresolvedVersions = false;

        bool sameAs(int64_t otherModifiedNs, int64_t otherSize, uint64_t otherInode) const {
            return modifiedNs == otherModifiedNs && size == otherSize && inode == otherInode;
        }
    };
    using Files = std::map<std::string, LocalFile>;

    // The files under `root`, by relative path; empty when it cannot be read.
    static Files walk(const std::filesystem::path& root);
    // Brings `files` (an earlier walk of `root`) up to date for what lies at
    // `relativePath` now: the file there, or everything under the folder
    // there, or nothing when it is gone. A path inside a file's versions
    // folder stands for that file; other hidden paths change nothing. The
    // empty path is the whole container. Afterwards `files` holds what a
    // walk would for that path.
    static void refresh(const std::filesystem::path& root, const std::string& relativePath, Files& files);
    // The one file at `path` (not followed when a link); false when there is
    // no regular file.
    static bool stat(const std::filesystem::path& path, LocalFile& file);
};

}  // namespace platform
