#include "ui/browse/FolderFileLookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/foundation/NSFileManager.h"

namespace kestrin {

FolderFileLookup::~FolderFileLookup() { closeFolders(); }

void FolderFileLookup::closeFolders() {
    for (const auto& [folder, descriptor] : folders_) {
        if (descriptor >= 0) ::close(descriptor);
    }
    folders_.clear();
}

bool FolderFileLookup::fileExists(const std::filesystem::path& file, int levels) {
    // The folder and the rest of the path, cut at a separator of the text.
    const std::string& text = file.native();
    size_t cut = text.size();
    for (int level = 0; level < levels; ++level) {
        const size_t slash = cut > 0 ? text.rfind('/', cut - 1) : std::string::npos;
        if (slash == std::string::npos) break;
        cut = slash;
    }
    if (cut == text.size() || cut + 1 >= text.size()) return platform::NSFileManager::fileExistsAtPath(file);
    const std::string_view folder = cut == 0 ? std::string_view("/") : std::string_view(text).substr(0, cut);
    auto slot = folders_.find(folder);
    if (slot == folders_.end()) {
        // Few folders are held open at once: past the bound, those held are closed.
        if (folders_.size() >= kMostFoldersOpen) closeFolders();
        const std::string name(folder);
        slot = folders_.emplace(name, ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)).first;
    }
    // A folder that cannot be opened is asked about the whole path.
    if (slot->second < 0) return platform::NSFileManager::fileExistsAtPath(file);
    struct stat status;
    return ::fstatat(slot->second, text.c_str() + cut + 1, &status, 0) == 0;
}

}  // namespace kestrin
