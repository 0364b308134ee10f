#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// The shape an unpacked sharing package must have before anything of it is
// read: "key.plist" at the top, and "RootUserDocument" holding only item
// folders "i_<UUID>", each holding plain files only (no folders, links or
// hidden names) among which "item-info.plist". Anything else refuses the
// package.
class SharingPackageLayout {
public:
    // Files larger than this in the package (the key and item information
    // property lists) are refused before they are parsed.
    static constexpr std::uintmax_t kMaxPropertyListBytes = std::uintmax_t{8} << 20;

    // The item folders of a conforming package (sorted by name), or false with
    // the reason in `why`.
    static bool check(const std::filesystem::path& unpacked, std::vector<std::filesystem::path>* itemFolders,
                      std::string* why);

    // 36 characters: hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined
    // by "-" (either case).
    static bool isUUIDForm(std::string_view text);
    // "i_" followed by a UUID-form identifier.
    static bool isItemFolderName(std::string_view name);
};

}  // namespace kestrin
