/*
 * Reads and writes file times and sizes through POSIX calls, and compares times with a tolerance.
 * Symbolic links are followed throughout.
 */
#include "sync/icloud-dropbox/LocalFileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

namespace kestrin {

// Seconds held in a double are rounded, so times less than half a millisecond apart count as
// equal: 10.0000 and 10.0004 match, 10.000 and 10.001 do not. A missing time equals nothing, not
// even another missing one.
bool VqFileInfo::sameTime(const std::optional<platform::Date>& a, const std::optional<platform::Date>& b) {
    if (!a || !b) return false;
    return std::fabs(a->timeIntervalSinceDate(*b)) < 0.0005;
}

bool LocalFileInfo::isDirectory() const {
    std::error_code code;
    return std::filesystem::is_directory(path_, code);
}

std::optional<platform::Date> LocalFileInfo::lastModified() const {
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0) return std::nullopt;
    return platform::Date::fromTimeIntervalSince1970(static_cast<double>(status.st_mtim.tv_sec) +
                                                     static_cast<double>(status.st_mtim.tv_nsec) / 1e9);
}

// Folders give 0 too, so 0 alone does not mean an empty file.
int64_t LocalFileInfo::size() const {
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return 0;
    return static_cast<int64_t>(status.st_size);
}

bool LocalFileInfo::setModificationDate(const std::filesystem::path& path, const platform::Date& date) {
    const double seconds = date.timeIntervalSince1970();
    const auto nanoseconds = static_cast<long long>(std::llround(seconds * 1e9));
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time untouched.
    times[0].tv_nsec = UTIME_OMIT;
    // For 1.5 seconds, 1500000000 nanoseconds split into 1 and 500000000.
    times[1].tv_sec = static_cast<time_t>(nanoseconds / 1000000000LL);
    times[1].tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace kestrin
