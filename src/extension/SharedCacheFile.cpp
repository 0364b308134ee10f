/*
 * Decides by resolved paths whether a file lies below the cache folder, and reads it only after
 * that check and those of type and size.
 */
#include "extension/SharedCacheFile.h"

#include <system_error>

#include "platform/foundation/NSFileManager.h"

namespace kestrin::extension {

bool SharedCacheFile::isInside(const std::filesystem::path& path, const std::filesystem::path& cacheFolder) {
    if (path.empty() || !path.is_absolute()) return false;
    std::error_code code;
    const std::filesystem::path folder = std::filesystem::canonical(cacheFolder, code);
    if (code) return false;
    // canonical resolves links and ".." and fails for a path that does not exist, so a missing
    // file counts as outside.
    const std::filesystem::path file = std::filesystem::canonical(path, code);
    if (code) return false;
    // With folder /c, the file /c/a/b.png gives a/b.png and is inside, /d/x gives ../d/x and is
    // outside, and /c itself gives ".".
    const std::filesystem::path relative = file.lexically_relative(folder);
    if (relative.empty() || relative == ".") return false;
    return *relative.begin() != "..";
}

std::optional<platform::Bytes> SharedCacheFile::read(const std::filesystem::path& path,
                                                     const std::filesystem::path& cacheFolder) {
    if (!isInside(path, cacheFolder)) return std::nullopt;
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code) || code) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size > kMaximumSize) return std::nullopt;
    return platform::NSFileManager::contentsAtPath(path);
}

}  // namespace kestrin::extension
