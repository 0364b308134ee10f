#include "sync/icloud-dropbox/ContainerFileCopy.h"

#include <system_error>

#include "store/NSURL+file_structure.h"

namespace kestrin {

namespace fs = std::filesystem;

bool ContainerFileCopy::copyReplacing(const fs::path& source, const fs::path& destination) {
    if (!isRegularFile(source)) return false;
    std::error_code error;
    const auto written = fs::last_write_time(source, error);
    if (error) return false;
    if (!file_structure::coordonateCopyFileToURL(source, destination, true)) return false;
    // The copy is complete either way; a copy that keeps the new time is only
    // copied once more.
    fs::last_write_time(destination, written, error);
    return true;
}

bool ContainerFileCopy::isNewer(const fs::path& file, const fs::path& other) {
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    if (error) return false;
    const auto otherTime = fs::last_write_time(other, error);
    if (error) return true;
    return time > otherTime;
}

bool ContainerFileCopy::holdsAnyFile(const fs::path& folder) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Hidden names (versions kept beside a file, transfers in progress) are not the folder's files.
        if (it->path().filename().string().rfind('.', 0) == 0) {
            it.disable_recursion_pending();
            continue;
        }
        if (isRegularFile(it->path())) return true;
    }
    return false;
}

bool ContainerFileCopy::isRegularFile(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(file, error)) && !error;
}

}  // namespace kestrin
