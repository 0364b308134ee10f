/*
 * Strips group and other permissions from a folder tree, one item at a time, and counts the items
 * whose mode changed.
 */
#include "shell/OwnerOnlyFiles.h"

#include <sys/stat.h>

#include "platform/log/DDLog.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// Narrows one item; true when its mode changed.
bool tighten(const fs::path& path) {
    struct stat info {};
    // lstat looks at the link itself, whereas chmod would follow it and change the target.
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return false;
    const mode_t mode = info.st_mode & 07777;
    // The mask also drops the set-ID and sticky bits: 0644 becomes 0600, 02755 becomes 0700, and
    // 0400 stays as it is, uncounted.
    const mode_t narrowed = mode & 0700;
    if (narrowed == mode) return false;
    if (::chmod(path.c_str(), narrowed) != 0) {
        DDLogWarn("the mode of {} cannot be narrowed", path.string());
        return false;
    }
    return true;
}

}  // namespace

std::size_t OwnerOnlyFiles::tightenFolder(const fs::path& root) {
    std::size_t changed = tighten(root) ? 1 : 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        changed += tighten(it->path()) ? 1 : 0;
    return changed;
}

}  // namespace kestrin
