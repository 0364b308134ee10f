/*
 * Checks relative paths and converts between them and paths on disk. `normalised` is the gate: it
 * judges each component with isSyncedName, and both relativeTo and resolve go through it. It
 * refuses a bad path and never repairs one, so an accepted path comes back exactly as given.
 */
#include "platform/ubiquity/UbiquityRelativePath.h"

#include <sys/stat.h>

#include "platform/foundation/NSFileManager.h"

namespace platform {

bool UbiquityRelativePath::isSyncedName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > kMaxComponentBytes) return false;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and
    // refused as control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '/') return false;
    return !NSFileManager::isAtomicWriteLeftoverName(std::string(name));
}

std::optional<std::string> UbiquityRelativePath::normalised(std::string_view text) {
    if (text.empty() || text.size() > kMaxPathBytes || text.front() == '/') return std::nullopt;
    size_t depth = 0;
    size_t start = 0;
    // `<=` lets a trailing slash yield an empty last component, so `a/` is refused.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        if (!isSyncedName(text.substr(start, end - start)) || ++depth > kMaxDepth) return std::nullopt;
        start = end + 1;
    }
    return std::string(text);
}

std::optional<std::string> UbiquityRelativePath::relativeTo(const std::filesystem::path& root,
                                                            const std::filesystem::path& url) {
    const auto base = root.lexically_normal();
    const auto full = url.lexically_normal();
    auto b = base.begin(), f = full.begin();
    // A root written with a trailing slash ends in an empty component, which stops the comparison.
    // With root `/data/box`, `/data/box/a/../b` gives `b` and `/data/boxes/b` gives nullopt.
    for (; b != base.end() && !b->empty(); ++b, ++f)
        if (f == full.end() || *b != *f) return std::nullopt;
    std::string relative;
    for (; f != full.end(); ++f) {
        if (f->empty()) continue;
        if (!relative.empty()) relative += '/';
        relative += f->string();
    }
    return normalised(relative);
}

std::optional<std::filesystem::path> UbiquityRelativePath::resolve(const std::filesystem::path& root,
                                                                   std::string_view relative) {
    const auto checked = normalised(relative);
    if (!checked) return std::nullopt;
    std::filesystem::path path = root;
    size_t start = 0;
    for (;;) {
        const size_t end = checked->find('/', start);
        path /= checked->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) break;
        // A folder on the way must be a real folder (or not exist yet).
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return std::nullopt;
        start = end + 1;
    }
    struct stat info {};
    // The last component may be missing or a folder, but not a link.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return std::nullopt;
    return path;
}

}  // namespace platform
