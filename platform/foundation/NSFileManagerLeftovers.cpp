// The file manager's services for files that a crash or damage left behind:
// damaged files kept aside, temporary files of interrupted atomic writes.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDamagedSuffix = ".damaged";
// Far more kept copies of one file than a person would ever leave.
constexpr int kMaxAsideNames = 1000;

// Renames without ever replacing `to`; where the file system cannot promise
// that, a hard link followed by the removal of the old name does the same.
int renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        const int code = errno;
        ::unlink(to.c_str());
        return code;
    }
    return 0;
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::optional<fs::path> NSFileManager::moveItemAsideAtPath(const fs::path& path, Error* error) {
    for (int attempt = 1; attempt <= kMaxAsideNames; ++attempt) {
        fs::path aside = path.string() + kDamagedSuffix;
        if (attempt > 1) aside += "-" + std::to_string(attempt);
        const int code = renameNoReplace(path, aside);
        if (code == 0) return aside;
        if (code != EEXIST) {
            fail(error, posixError(code, path));
            return std::nullopt;
        }
    }
    fail(error, posixError(EEXIST, path));
    return std::nullopt;
}

bool NSFileManager::isAtomicWriteLeftoverName(const std::string& name) {
    const std::string suffix = kAtomicWriteSuffix;
    const std::size_t tail = suffix.size() + kAtomicWriteSuffixDigits;
    if (name.size() <= tail) return false;  // a target name is needed before the suffix
    const std::size_t start = name.size() - tail;
    if (name.compare(start, suffix.size(), suffix) != 0) return false;
    for (std::size_t i = start + suffix.size(); i < name.size(); ++i)
        if (!isLowerHex(name[i])) return false;
    return true;
}

std::vector<fs::path> NSFileManager::removeAtomicWriteLeftoversAtPath(const fs::path& folder) {
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        if (!fs::is_regular_file(it->symlink_status(statusError)) || statusError) continue;
        if (isAtomicWriteLeftoverName(it->path().filename().string())) leftovers.push_back(it->path());
    }
    std::vector<fs::path> removed;
    for (const fs::path& leftover : leftovers) {
        if (::unlink(leftover.c_str()) == 0) removed.push_back(leftover);
    }
    return removed;
}

}  // namespace platform
