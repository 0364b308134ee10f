#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "store/ZMFileType.h"

namespace kestrin {
class KnownRealFolders;
}

// How a store's file tree maps onto the cloud container and back, and how a
// container path is classified. The container holds one store's tree with no
// store name in its paths: the same relative path on both sides, except that
// the key record folder is "contextKeys" in a store and "iCloudKeys" in the
// container. Every mapping checks the path first (ContainerRelativePath):
// hostile names, paths outside the tree and links give nothing. Stateless.
namespace kestrin::iCloudPaths {

// The container counterpart of a store file: the path from its
// "RootUserDocument" (else "contextKeys") component on, with "contextKeys"
// read as "iCloudKeys", under the container root. Nothing without a root,
// outside the two trees, or for a path that is refused.
std::optional<std::filesystem::path> urlIntoIcloud(const std::filesystem::path& url,
                                                   const std::optional<std::filesystem::path>& containerRoot);
// The store counterpart of a container file: the path from its
// "RootUserDocument" (else "iCloudKeys", else "contextKeys") component on,
// with "iCloudKeys" read as "contextKeys", under the store's folder. The
// folders in `known` (a pass's) are not checked for links again.
std::optional<std::filesystem::path> urlIntoContext(const std::filesystem::path& url,
                                                    const std::filesystem::path& storeDirectory,
                                                    KnownRealFolders* known = nullptr);

// (category identifier, file name) for "c_<id>/category-info.plist" and
// "c_<id>/categoryIcon"; nothing for any other file, or a parent folder that
// is no "c_" name with a safe identifier.
std::optional<std::pair<std::string, std::string>> categoryIDAndFile(const std::filesystem::path& url);
// The kind of an item document by its exact name: "item-info.plist",
// "icon", "file", "file2"; FileTypeItemUnknown for anything else.
ZMFileType fileType(const std::filesystem::path& url);
// The device identifier of "iCloudKeys/<device>.plist"; nothing elsewhere.
std::optional<std::string> contextKeyID(const std::filesystem::path& url);
// The identifier of the item folder ("i_<id>") that holds an item document;
// nothing for any other file.
std::optional<std::string> itemIDForURL(const std::filesystem::path& url);

}  // namespace kestrin::iCloudPaths
