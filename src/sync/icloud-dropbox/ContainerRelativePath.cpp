#include "sync/icloud-dropbox/ContainerRelativePath.h"

#include <sys/stat.h>

#include <cerrno>

#include "store/EncFileManagement.h"
#include "sync/icloud-dropbox/KnownRealFolders.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// The depth of a category folder's entries (item folders, category files)
// among the components: "RootUserDocument", "c_<id>", then the entry.
constexpr size_t kCategoryEntryDepth = 2;

bool isKeyFolder(const std::string& name) {
    return name == ContainerRelativePath::kContextKeys || name == ContainerRelativePath::kiCloudKeys;
}

bool isCategoryFile(const std::string& name) { return name == "category-info.plist" || name == "categoryIcon"; }

bool isItemDocument(const std::string& name) {
    return name == "item-info.plist" || name == "icon" || name == "file" || name == "file2";
}

}  // namespace

std::optional<std::vector<std::string>> ContainerRelativePath::fromMarker(const fs::path& path,
                                                                          std::string_view marker) {
    std::vector<std::string> components;
    bool found = false;
    for (const auto& part : path) {
        const std::string name = part.string();
        if (!found && name == marker) found = true;
        if (found) components.push_back(name);
    }
    if (!found) return std::nullopt;
    return components;
}

bool ContainerRelativePath::isTreePath(const std::vector<std::string>& components) {
    if (components.empty()) return false;
    for (const auto& name : components)
        if (!isSafeName(name)) return false;
    const std::string& top = components[0];
    if (isKeyFolder(top)) {
        if (components.size() > 2) return false;
        return components.size() == 1 || deviceIDOfKeyRecordName(components[1]).has_value();
    }
    if (top != kRootUserDocument || components.size() > 4) return false;
    if (components.size() >= 2 && !identifierAfterPrefix(components[1], kCategoryPrefix)) return false;
    if (components.size() >= 3 && !isCategoryFile(components[2]) &&
        !identifierAfterPrefix(components[2], kItemPrefix))
        return false;
    // Only an item folder holds documents, and only the four of an item.
    if (components.size() == 4 &&
        (!identifierAfterPrefix(components[2], kItemPrefix) || !isItemDocument(components[3])))
        return false;
    return true;
}

std::optional<fs::path> ContainerRelativePath::joinUnder(const fs::path& root, const std::vector<std::string>& components,
                                                         KnownRealFolders* known) {
    if (root.empty() || !isTreePath(components)) return std::nullopt;
    fs::path result = root;
    // Below a missing part nothing exists that could be a link.
    bool missing = false;
    for (size_t depth = 0; depth < components.size(); ++depth) {
        const std::string& name = components[depth];
        if (known && !missing && depth == kCategoryEntryDepth) {
            // An item folder or category file is looked up in its category
            // folder's listing once the pass has asked about enough of them.
            const fs::path category = result;
            result /= name;
            if (!known->contains(result) && known->contains(category)) {
                const auto entry = known->listedEntry(category, name);
                if (entry == KnownRealFolders::Entry::Link) return std::nullopt;
                if (entry == KnownRealFolders::Entry::Folder) known->insert(result);
                if (entry == KnownRealFolders::Entry::Absent) missing = true;
                if (entry != KnownRealFolders::Entry::Unknown) continue;
            }
        } else {
            result /= name;
        }
        if (missing || (known && known->contains(result))) continue;
        struct stat status {};
        if (::lstat(result.c_str(), &status) != 0) {
            if (errno == ENOENT) missing = true;
            continue;
        }
        // A link anywhere below the root could lead out of it.
        if (S_ISLNK(status.st_mode)) return std::nullopt;
        if (known && S_ISDIR(status.st_mode)) known->insert(result);
    }
    // Safe names cannot climb (isTreePath refused "." and ".." and every
    // separator), so the result lies under the root by its components.
    return result;
}

std::optional<std::string> ContainerRelativePath::identifierAfterPrefix(const std::string& name,
                                                                        std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string identifier = name.substr(prefix.size());
    if (!isSafeName(identifier)) return std::nullopt;
    return identifier;
}

std::optional<std::string> ContainerRelativePath::deviceIDOfKeyRecordName(const std::string& name) {
    const fs::path file(name);
    if (file.extension() != std::string(".") + kKeyRecordExtension) return std::nullopt;
    std::string device = file.stem().string();
    if (!isSafeName(device) || !isSafeName(name)) return std::nullopt;
    return device;
}

bool ContainerRelativePath::isSafeName(const std::string& name) {
    return !name.empty() && EncFileManagement::isSafePathComponent(name);
}

}  // namespace kestrin
