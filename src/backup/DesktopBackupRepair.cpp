/*
 * Renames the category and item folders of an unpacked backup tree to upper-case identifiers and
 * rewrites the same identifiers in the property lists within. The walk goes from the top down: a
 * category folder is renamed first, then its items and files are handled under the new path,
 * because the old one no longer exists. Folder listings are taken in full before the first rename
 * in them. A folder that cannot be renamed is left out together with its contents, and the walk
 * goes on with its neighbours.
 */
#include "backup/DesktopBackupRepair.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

#include "backup/BackupPropertyList.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

constexpr size_t kIdentifierLength = 36;
// The two characters of the "c_" prefix plus the 36 of an identifier. It is written as a number of
// its own, so it has to follow any change of the identifier length.
constexpr size_t kCategoryFolderMinimum = 38;
constexpr const char* kItemInfoFile = "item-info.plist";

// The characters are taken as unsigned because toupper is undefined for negative values, which
// bytes beyond ASCII have where char is signed.
std::string uppercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// A snapshot, so that the callers can rename entries without disturbing a running iteration. A
// folder that cannot be read gives an empty list, or the entries read up to the error.
std::vector<fs::directory_entry> entriesOf(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    return entries;
}

// Renames the folder to `prefix` + its name from the third character on,
// upper-cased, through "$$" + that name. The new path, or nothing when the
// name is taken by something else or a rename failed.
std::optional<fs::path> renameUppercased(const fs::path& folder, const std::string& prefix) {
    // With the prefix "c_", "c_ab12" becomes "c_AB12"; the first two characters are replaced
    // whatever they were. The name must have at least two characters, as substr throws for a
    // shorter one, and both callers check the length beforehand.
    const std::string name = folder.filename().string();
    const std::string target = prefix + uppercase(name.substr(2));
    const fs::path destination = folder.parent_path() / target;
    // A folder already named correctly still returns its path, so the caller goes on to repair
    // what is inside it.
    if (target == name) return destination;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destination, ec))) return std::nullopt;
    const fs::path temporary = folder.parent_path() / ("$$" + target);
    fs::rename(folder, temporary, ec);
    if (ec) return std::nullopt;
    fs::rename(temporary, destination, ec);
    if (ec) return std::nullopt;
    return destination;
}

// Upper-cases the identifiers of a plist in place when `key` holds one of
// 36 characters; the other keys are upper-cased only when present.
void uppercaseIdentifiers(const fs::path& file, const std::string& key, const std::vector<std::string>& others) {
    auto plist = BackupPropertyList::readDictionary(file);
    if (!plist) return;
    // A reference, so the changes land in the loaded list, which is then written back in the
    // format it was read in. The result of the write is not passed on.
    auto& dictionary = plist->value;
    const auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->second.string() || found->second.string()->size() != kIdentifierLength)
        return;
    found->second = platform::Value(uppercase(*found->second.string()));
    for (const auto& other : others) {
        const auto entry = dictionary.find(other);
        if (entry != dictionary.end() && entry->second.string())
            entry->second = platform::Value(uppercase(*entry->second.string()));
    }
    (void)platform::PropertyList::writeFile(platform::Value(dictionary), file, plist->format);
}

}  // namespace

void DesktopBackupRepair::repairTree(const fs::path& tree) {
    for (const auto& entry : entriesOf(tree)) {
        std::error_code ec;
        if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
        if (entry.path().filename().string().size() < kCategoryFolderMinimum) continue;
        // Continues with the returned path, not the entry's, which is stale after the rename.
        if (const auto renamed = renameUppercased(entry.path(), "c_")) repairCategory(*renamed);
    }
}

void DesktopBackupRepair::repairCategory(const fs::path& category) {
    for (const auto& entry : entriesOf(category)) {
        std::error_code ec;
        if (entry.is_symlink(ec)) continue;
        if (entry.is_directory(ec)) {
            // A name of two characters or fewer has nothing left after the prefix to upper-case.
            if (entry.path().filename().string().size() <= 2) continue;
            if (const auto renamed = renameUppercased(entry.path(), "i_"))
                uppercaseIdentifiers(*renamed / kItemInfoFile, "ITEM_ID", {"itemIdAtCreation"});
        } else if (entry.is_regular_file(ec)) {
            // The file's name is not looked at: one that is no property list, or has no
            // "categoryId" of 36 characters, comes through unwritten.
            uppercaseIdentifiers(entry.path(), "categoryId", {});
        }
    }
}

}  // namespace kestrin
