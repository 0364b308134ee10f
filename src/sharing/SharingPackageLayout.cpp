/*
 * Walks an unpacked package and accepts only names and kinds of entries it knows, stopping at the
 * first that does not fit. The top level is checked first, then each item folder's name and kind,
 * then the files inside it. File contents are not read, only names, kinds and sizes. Directory
 * errors are collected in error codes and end in a refusal too.
 */
#include "sharing/SharingPackageLayout.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace fs = std::filesystem;

namespace kestrin {

namespace {

constexpr const char* kKeyEntry = "key.plist";
constexpr const char* kUserDataEntry = "RootUserDocument";
constexpr const char* kItemInfoFile = "item-info.plist";

// Lets a check record its reason and return false in one statement; a null why drops the reason.
bool refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// A plain file that is no link (the link itself is looked at, not its target).
bool isPlainFile(const fs::directory_entry& entry) {
    std::error_code ec;
    // is_regular_file follows links, so a link to a file would pass without the second test.
    return entry.is_regular_file(ec) && !entry.is_symlink(ec);
}

bool isPlainFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    // is_directory follows links as well, hence the same second test.
    return entry.is_directory(ec) && !entry.is_symlink(ec);
}

bool checkItemFolder(const fs::path& folder, std::string* why) {
    std::error_code ec;
    bool hasInfo = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') return refuse(why, "hidden entry in an item folder");
        if (!isPlainFile(*it)) return refuse(why, "an item folder holds something other than files");
        if (name == kItemInfoFile) {
            // A size that cannot be read refuses the package just like one over the bound.
            if (it->file_size(ec) > SharingPackageLayout::kMaxPropertyListBytes || ec)
                return refuse(why, "item information too large");
            hasInfo = true;
        }
    }
    // A failed open or step ends the loop early, so without this test a half-read folder could
    // pass.
    if (ec) return refuse(why, "unreadable item folder");
    if (!hasInfo) return refuse(why, "an item folder without item information");
    return true;
}

}  // namespace

bool SharingPackageLayout::isUUIDForm(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dashes follow groups of 8, 4, 4 and 4 digits: 8, then 8+1+4 = 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool SharingPackageLayout::isItemFolderName(std::string_view name) {
    // 2 characters of prefix and 36 of UUID make 38. The size is tested first, so substr never
    // starts past the end.
    return name.size() == 38 && name.substr(0, 2) == "i_" && isUUIDForm(name.substr(2));
}

bool SharingPackageLayout::check(const fs::path& unpacked, std::vector<fs::path>* itemFolders, std::string* why) {
    std::error_code ec;
    bool hasKey = false;
    // Collected apart, so the caller's list stays untouched when the package is refused.
    std::vector<fs::path> items;
    for (fs::directory_iterator it(unpacked, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A "key.plist" that is a folder or link falls through to the refusal of unexpected
        // entries.
        if (name == kKeyEntry && isPlainFile(*it)) {
            if (it->file_size(ec) > kMaxPropertyListBytes || ec) return refuse(why, "key file too large");
            hasKey = true;
            continue;
        }
        if (name != kUserDataEntry || !isPlainFolder(*it)) return refuse(why, "unexpected entry " + name);
        for (fs::directory_iterator item(it->path(), ec); !ec && item != end; item.increment(ec)) {
            const std::string folder = item->path().filename().string();
            if (!isItemFolderName(folder) || !isPlainFolder(*item)) return refuse(why, "unexpected item " + folder);
            if (!checkItemFolder(item->path(), why)) return false;
            items.push_back(item->path());
        }
        // Both loops share ec, so the inner result must be tested before the outer increment
        // overwrites it.
        if (ec) return refuse(why, "unreadable item list");
    }
    if (ec) return refuse(why, "unreadable package");
    if (!hasKey) return refuse(why, "no key file");
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(items.begin(), items.end());
    if (itemFolders) *itemFolders = std::move(items);
    return true;
}

}  // namespace kestrin
