#include "ui/browse/FolderFileLookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/NSFileManager.h"

namespace kestrin {

FolderFileLookup::~FolderFileLookup() {
    for (const auto& [folder, descriptor] : folders_) {
        if (descriptor >= 0) ::close(descriptor);
    }
}

bool FolderFileLookup::fileExists(const std::filesystem::path& file, int levels) {
    std::filesystem::path folder = file;
    for (int level = 0; level < levels && folder.has_relative_path(); ++level) folder = folder.parent_path();
    const std::filesystem::path relative = file.lexically_relative(folder);
    if (folder.empty() || relative.empty() || *relative.begin() == "..")
        return platform::NSFileManager::fileExistsAtPath(file);
    auto [slot, added] = folders_.try_emplace(folder.string(), -1);
    if (added) slot->second = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is asked about the whole path.
    if (slot->second < 0) return platform::NSFileManager::fileExistsAtPath(file);
    struct stat status;
    return ::fstatat(slot->second, relative.c_str(), &status, 0) == 0;
}

}  // namespace kestrin
