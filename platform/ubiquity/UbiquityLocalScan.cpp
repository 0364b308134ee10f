/*
 * Builds a map from relative path to the on-disk look of the synced regular files in a folder
 * tree, by a full walk or by redoing one path of an earlier map. Both ways use the same name
 * check, limits and Walker, which is what keeps a refreshed map equal to a newly walked one; a
 * change to one has to be matched in the other. Below the root, folders are opened relative to
 * their parent's descriptor and links are refused. What cannot be read is left out, with no error
 * reported.
 */
#include "platform/ubiquity/UbiquityLocalScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "platform/ubiquity/UbiquityRelativePath.h"

namespace platform {
namespace {

// A file's versions lie in a hidden folder next to it: `report.txt` has `.report.txt.versions`,
// holding names such as `3.conflict` or `3.resolved`.
constexpr std::string_view kVersionsSuffix = ".versions";
constexpr std::string_view kConflictSuffix = ".conflict";
constexpr std::string_view kResolvedSuffix = ".resolved";

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void fill(const struct stat& info, UbiquityLocalScan::LocalFile& file) {
    file.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    file.size = static_cast<int64_t>(info.st_size);
    file.inode = static_cast<uint64_t>(info.st_ino);
}

// The version numbers in a versions folder, and whether one is unresolved.
void readVersions(int folder, const char* name, UbiquityLocalScan::LocalFile& file) {
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    // From here closedir closes `fd` as well; only when fdopendir fails must it be closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const auto* entry = ::readdir(dir)) {
        const std::string_view version(entry->d_name);
        const bool conflict = endsWith(version, kConflictSuffix);
        if (!conflict && !endsWith(version, kResolvedSuffix)) continue;
        // Only the part before the first dot counts: `12.conflict` gives 12, `a1.conflict` is
        // passed over. At most nine digits keep the number below 2^31, so stol cannot overflow
        // even where long has 32 bits.
        const auto digits = version.substr(0, version.find('.'));
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        file.versions.push_back(std::stol(std::string(digits)));
        file.hasUnresolvedVersions = file.hasUnresolvedVersions || conflict;
    }
    ::closedir(dir);
}

// Collects into one map over the whole recursion. `walk` takes over the descriptor `folder` and
// closes it on each way out; `prefix` is that folder's relative path and `depth` its number of
// components, 0 for the root.
struct Walker {
    UbiquityLocalScan::Files files;
    // Versions folders seen before their file: name of the file to numbers.
    void walk(int folder, const std::string& prefix, size_t depth) {
        DIR* dir = ::fdopendir(folder);
        if (!dir) {
            ::close(folder);
            return;
        }
        std::vector<std::string> versionFolders;
        while (const auto* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.') {
                const std::string_view hidden(name);
                if (hidden.size() > 1 + kVersionsSuffix.size() && endsWith(hidden, kVersionsSuffix))
                    versionFolders.emplace_back(name);
                continue;
            }
            if (!UbiquityRelativePath::isSyncedName(name)) continue;
            struct stat info {};
            if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            std::string path = prefix.empty() ? std::string(name) : prefix + "/" + name;
            if (S_ISREG(info.st_mode)) {
                fill(info, files[path]);
            } else if (S_ISDIR(info.st_mode) && depth + 1 < UbiquityRelativePath::kMaxDepth &&
                       path.size() < UbiquityRelativePath::kMaxPathBytes) {
                // If the name was replaced by a link or a file since fstatat, the flags make this
                // open fail and the entry is skipped.
                const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0) walk(child, path, depth + 1);
            }
        }
        // readdir promises no order, so a versions folder may come before its file. Matching waits
        // until the files of this folder are all in the map; a versions folder without a listed
        // file is ignored.
        for (const auto& versions : versionFolders) {
            const std::string owner = versions.substr(1, versions.size() - 1 - kVersionsSuffix.size());
            const auto found = files.find(prefix.empty() ? owner : prefix + "/" + owner);
            if (found != files.end()) readVersions(::dirfd(dir), versions.c_str(), found->second);
        }
        ::closedir(dir);
    }
};

}  // namespace

UbiquityLocalScan::Files UbiquityLocalScan::walk(const std::filesystem::path& root) {
    Walker walker;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) walker.walk(fd, "", 0);
    return std::move(walker.files);
}

void UbiquityLocalScan::refresh(const std::filesystem::path& root, const std::string& relativePath, Files& files) {
    if (relativePath.empty()) {
        files = walk(root);
        return;
    }
    // The synced path the change concerns, and whether a walk would reach it.
    std::vector<std::string> components;
    bool synced = true;
    // Empty components are skipped, so `a//b` and `a/b/` both mean `a/b`. The first hidden
    // component ends the loop: `docs/.a.txt.versions/3.conflict` gives `docs` and `a.txt`.
    for (size_t start = 0; start <= relativePath.size();) {
        size_t end = relativePath.find('/', start);
        if (end == std::string::npos) end = relativePath.size();
        const std::string_view name(relativePath.data() + start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        if (name[0] == '.') {
            if (name.size() > 1 + kVersionsSuffix.size() && endsWith(name, kVersionsSuffix))
                components.emplace_back(name.substr(1, name.size() - 1 - kVersionsSuffix.size()));
            else
                synced = false;
            break;
        }
        components.emplace_back(name);
    }
    if (components.empty() || !synced) return;
    std::string target;
    for (const auto& component : components) target += (target.empty() ? "" : "/") + component;
    // What the earlier walk held there goes; what is there now comes back.
    files.erase(files.lower_bound(target + '/'), files.lower_bound(target + static_cast<char>('/' + 1)));
    // The range erased above covers the keys starting with `target/`, since `0` is the character
    // after `/`: for `a` it takes `a/b` but leaves `a.txt` and `a0`. The path's own entry lies
    // outside it and goes here.
    files.erase(target);
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t length = 0;
    // Goes down to the parent folder under the same conditions as a walk, closing each folder once
    // the next is open. An unsynced name, a limit or a link on the way leaves `folder` at -1.
    for (size_t depth = 0; folder >= 0 && depth + 1 < components.size(); ++depth) {
        const auto& name = components[depth];
        length += (depth ? 1 : 0) + name.size();
        int child = -1;
        if (UbiquityRelativePath::isSyncedName(name) && depth + 1 < UbiquityRelativePath::kMaxDepth &&
            length < UbiquityRelativePath::kMaxPathBytes)
            child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = child;
    }
    if (folder < 0) return;
    const std::string& name = components.back();
    struct stat info {};
    if (UbiquityRelativePath::isSyncedName(name) &&
        ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(info.st_mode)) {
            // The erase above makes this a new entry; readVersions only appends, so an old one
            // would list its numbers twice.
            auto& file = files[target];
            fill(info, file);
            readVersions(folder, ("." + name + std::string(kVersionsSuffix)).c_str(), file);
        } else if (S_ISDIR(info.st_mode) && components.size() < UbiquityRelativePath::kMaxDepth &&
                   target.size() < UbiquityRelativePath::kMaxPathBytes) {
            const int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                Walker walker;
                // A folder's depth is its number of components, so the limits fall where a full
                // walk would put them.
                walker.walk(child, target, components.size());
                // No key can clash, as everything below the target was erased; merge would
                // otherwise keep the old entry.
                files.merge(walker.files);
            }
        }
    }
    ::close(folder);
}

// Leaves `file` untouched when it returns false. On success the version fields keep what the
// caller had in them, as the versions folder is not read.
bool UbiquityLocalScan::stat(const std::filesystem::path& path, LocalFile& file) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    fill(info, file);
    return true;
}

}  // namespace platform
