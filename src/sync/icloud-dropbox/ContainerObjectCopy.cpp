/*
 * Maps each store path to its place in the container and replaces the file there. The answers list
 * only files really written, so a failed copy shortens the list without stopping the files after
 * it. An item's own info file decides which of its other files are considered.
 */
#include "sync/icloud-dropbox/ContainerObjectCopy.h"

#include <string>

#include "store/EncFileManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerFileCopy.h"
#include "sync/icloud-dropbox/ContainerRelativePath.h"
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kItemInfoName = ContainerRelativePath::kItemInfoFileName;
constexpr const char* kCategoryInfoName = ContainerRelativePath::kCategoryInfoFileName;

// The copy of one file; its container path when written.
std::optional<fs::path> copyFile(const fs::path& local, const std::optional<fs::path>& containerRoot) {
    const auto remote = iCloudPaths::urlIntoIcloud(local, containerRoot);
    if (!remote || !ContainerFileCopy::copyReplacing(local, *remote)) return std::nullopt;
    return remote;
}

}  // namespace

std::vector<fs::path> ContainerObjectCopy::copyCategory(const fs::path& categoryDirectory,
                                                        const std::optional<fs::path>& containerRoot) {
    if (auto written = copyFile(categoryDirectory / kCategoryInfoName, containerRoot)) return {*written};
    return {};
}

std::vector<fs::path> ContainerObjectCopy::copyKeyRecord(const fs::path& keyRecord,
                                                         const std::optional<fs::path>& containerRoot) {
    if (!file_information::fileExist(keyRecord)) return {};
    if (auto written = copyFile(keyRecord, containerRoot)) return {*written};
    return {};
}

std::vector<fs::path> ContainerObjectCopy::copyItem(const fs::path& itemDirectory,
                                                    const std::optional<fs::path>& containerRoot) {
    // The location is checked before the folder is made, so a path that is no item folder leaves
    // nothing behind in the container.
    const auto remoteDirectory = iCloudPaths::urlIntoIcloud(itemDirectory, containerRoot);
    // Only an item folder of the tree ("RootUserDocument/c_<id>/i_<id>").
    if (!remoteDirectory || !iCloudPaths::itemIDForURL(*remoteDirectory / kItemInfoName)) return {};
    // This must be asked before the folder is created; afterwards it would never be true, and a
    // first copy would lose its rule of taking both documents without comparing times.
    const bool isNew = !file_information::fileExist(*remoteDirectory);
    if (isNew && !EncFileManagement::directoryWithCreationAtPath(*remoteDirectory, true)) return {};

    std::vector<std::string> names{kItemInfoName};
    // When the info cannot be read, only the info file itself stays on the list. For an item
    // already in the container that has a custom background and a document name, with only "file2"
    // newer, the list becomes the info file, "icon" and "file2".
    const auto info = file_structure::coordonateReadDict(itemDirectory / kItemInfoName);
    if (info && info->dictionary()) {
        if ((*info)["HAS_CUSTOM_BACKGROUND"].boolOr(false)) names.push_back("icon");
        if (info->contains("ENC_FILE_NAME"))
            for (const char* document : {"file", "file2"})
                if (isNew || ContainerFileCopy::isNewer(itemDirectory / document, *remoteDirectory / document))
                    names.push_back(document);
    }
    std::vector<fs::path> written;
    for (const auto& name : names) {
        const fs::path local = itemDirectory / name;
        // A listed name need not exist: a first copy lists both documents untested, and the icon
        // is listed on the info's word alone.
        if (!file_information::fileExist(local)) continue;
        if (auto remote = copyFile(local, containerRoot)) written.push_back(*remote);
    }
    return written;
}

}  // namespace kestrin
