#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class KnownRealFolders;

// A path of the store's tree given relative to a root (the store's folder or
// the cloud container), checked before it is joined onto that root: every
// component is a plain name, every identifier taken from a name ("c_" and
// "i_" folders, "<device>.plist" key records) is checked, and the joined
// path lies under the root by components with no symbolic link below it.
// Stateless; looks at the file system only for links.
class ContainerRelativePath {
public:
    // The folders the tree's paths start with.
    static constexpr const char* kRootUserDocument = "RootUserDocument";
    static constexpr const char* kContextKeys = "contextKeys";
    static constexpr const char* kiCloudKeys = "iCloudKeys";
    static constexpr const char* kCategoryPrefix = "c_";
    static constexpr const char* kItemPrefix = "i_";
    static constexpr const char* kKeyRecordExtension = "plist";
    static constexpr const char* kCategoryInfoFileName = "category-info.plist";
    static constexpr const char* kCategoryIconFileName = "categoryIcon";
    static constexpr const char* kItemInfoFileName = "item-info.plist";

    // The components of `path` from the first one equal to `marker`; nothing
    // when no component is the marker.
    static std::optional<std::vector<std::string>> fromMarker(const std::filesystem::path& path,
                                                              std::string_view marker);
    // Whether the components form a path of the tree: "RootUserDocument",
    // then a "c_" category folder, then "category-info.plist",
    // "categoryIcon" or an "i_" item folder, then one of its documents
    // ("item-info.plist", "icon", "file", "file2"); or a
    // key folder ("contextKeys" or "iCloudKeys") and one "<device>.plist".
    // Empty, ".", ".." and other unsafe names are refused anywhere.
    static bool isTreePath(const std::vector<std::string>& components);
    // The root joined with the components; nothing when the components are
    // no tree path, or an existing part of the result below the root is a
    // symbolic link (or the result would leave the root). With `known`, a
    // part below the root found there is not looked at again, each part
    // found to be a real folder is added to it, and the entries of a
    // category folder the pass asks about often are taken from its listing
    // (see KnownRealFolders). Nothing below a missing part is looked at.
    static std::optional<std::filesystem::path> joinUnder(const std::filesystem::path& root,
                                                          const std::vector<std::string>& components,
                                                          KnownRealFolders* known = nullptr);

    // The identifier that a folder name carries after its prefix ("c_",
    // "i_"); nothing for a name without the prefix, a name no longer than the
    // prefix (never cut), or an identifier that is no safe name.
    static std::optional<std::string> identifierAfterPrefix(const std::string& name, std::string_view prefix);
    // The device identifier of a key record name "<device>.plist"; nothing
    // for another extension or an identifier that is no safe name.
    static std::optional<std::string> deviceIDOfKeyRecordName(const std::string& name);
    // A non-empty name that stands for itself in a path (the store's rule
    // for names read from stored data): not "." or "..", no "/", "\\", NUL
    // or "..", at most 255 bytes.
    static bool isSafeName(const std::string& name);
};

}  // namespace kestrin
