/*
 * Maps paths between a store and the container and classifies container paths, working on path
 * components rather than file contents. Both mappings cut the url at a marker folder, rename the
 * key record folder for the target side, then let ContainerRelativePath join the components under
 * the new root. The classifiers look at the file name and its direct parent folder alone.
 */
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"

#include "sync/icloud-dropbox/ContainerRelativePath.h"

namespace kestrin::iCloudPaths {

namespace fs = std::filesystem;
using Path = ContainerRelativePath;

namespace {

// The components from the first marker found, the markers tried in order.
std::optional<std::vector<std::string>> relativePart(const fs::path& url,
                                                     std::initializer_list<const char*> markers) {
    // Order matters: a later marker is tried only when the earlier ones gave nothing, so a path
    // holding both is cut at the first marker in the list, wherever it stands.
    for (const char* marker : markers)
        if (auto components = Path::fromMarker(url, marker)) return components;
    return std::nullopt;
}

// Renames every component equal to `from`, not just the leading one; other components stay as they
// are.
void renameKeyFolder(std::vector<std::string>& components, const std::string& from, const std::string& to) {
    for (auto& name : components)
        if (name == from) name = to;
}

}  // namespace

std::optional<fs::path> urlIntoIcloud(const fs::path& url, const std::optional<fs::path>& containerRoot) {
    if (url.empty() || !containerRoot || containerRoot->empty()) return std::nullopt;
    auto components = relativePart(url, {Path::kRootUserDocument, Path::kContextKeys});
    if (!components) return std::nullopt;
    renameKeyFolder(*components, Path::kContextKeys, Path::kiCloudKeys);
    return Path::joinUnder(*containerRoot, *components);
}

std::optional<fs::path> urlIntoContext(const fs::path& url, const fs::path& storeDirectory, KnownRealFolders* known) {
    if (url.empty() || storeDirectory.empty()) return std::nullopt;
    // Both spellings of the key folder are accepted, so a path already in the store's form maps
    // too. For example ".../iCloudKeys/a.plist" becomes "contextKeys/a.plist" under the store.
    auto components = relativePart(url, {Path::kRootUserDocument, Path::kiCloudKeys, Path::kContextKeys});
    if (!components) return std::nullopt;
    renameKeyFolder(*components, Path::kiCloudKeys, Path::kContextKeys);
    return Path::joinUnder(storeDirectory, *components, known);
}

std::optional<std::pair<std::string, std::string>> categoryIDAndFile(const fs::path& url) {
    const std::string name = url.filename().string();
    if (name != "category-info.plist" && name != "categoryIcon") return std::nullopt;
    auto identifier = Path::identifierAfterPrefix(url.parent_path().filename().string(), Path::kCategoryPrefix);
    if (!identifier) return std::nullopt;
    return std::make_pair(*identifier, name);
}

ZMFileType fileType(const fs::path& url) {
    const std::string name = url.filename().string();
    if (name == "item-info.plist") return FileTypeItemInfo;
    if (name == "icon") return FileTypeItemIcon;
    if (name == "file") return FileTypeFileDocument;
    if (name == "file2") return FileTypeFileDocument2;
    return FileTypeItemUnknown;
}

std::optional<std::string> contextKeyID(const fs::path& url) {
    // The key folder must be the direct parent; a file nested deeper gives nothing.
    if (url.parent_path().filename() != Path::kiCloudKeys) return std::nullopt;
    return Path::deviceIDOfKeyRecordName(url.filename().string());
}

std::optional<std::string> itemIDForURL(const fs::path& url) {
    // The file name is checked first, so an unrecognised file inside an "i_" folder has no item
    // identifier.
    if (fileType(url) == FileTypeItemUnknown) return std::nullopt;
    return Path::identifierAfterPrefix(url.parent_path().filename().string(), Path::kItemPrefix);
}

}  // namespace kestrin::iCloudPaths
