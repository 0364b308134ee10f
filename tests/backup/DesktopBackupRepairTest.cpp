/*
 * Builds a folder tree with lower-case identifiers, runs the repair over it and checks that folder
 * names and the identifiers in the plists come out in upper case while other content stays as it
 * was. The same tree is then packed into an archive and restored, which shows that the restore
 * does the repair by itself.
 */
#include "backup/DesktopBackupRepair.h"

#include <gtest/gtest.h>

#include "tests/backup/BackupFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::Value;

// Both identifiers contain the letters a to f, so that a change of case shows; digits alone would
// pass unrepaired.
constexpr const char* kLowerCategory = "ab12cd34-0000-4000-8000-00000000beef";
constexpr const char* kLowerItem = "cd34ef56-0000-4000-8000-00000000cafe";

std::string upper(std::string text) {
    // std::toupper needs a value in the range of unsigned char; a negative char would be undefined
    // behaviour.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

void writePlist(const fs::path& path, const Value::Dictionary& dictionary) {
    fs::create_directories(path.parent_path());
    // A fatal assertion leaves this helper alone: the test is marked as failed but goes on in its
    // caller.
    ASSERT_TRUE(platform::PropertyList::writeFile(Value(dictionary), path, platform::PropertyList::Format::XML));
}

// Meant for files that must hold a dictionary, since neither result is checked. The dictionary is
// returned by value because the parsed file lives no longer than this statement.
Value::Dictionary readPlist(const fs::path& path) { return *platform::PropertyList::readFile(path)->dictionary(); }

// A tree as the desktop editions write it: lower-case identifiers in the
// folder names and inside the plists.
void makeDesktopTree(const fs::path& tree) {
    const fs::path category = tree / (std::string("c_") + kLowerCategory);
    writePlist(category / "category-info.plist", {{"categoryId", Value(kLowerCategory)}, {"NAME", Value("Desk")}});
    writeTextFile(category / "categoryIcon", "not a plist");
    // "x" is lower-case text under a key that holds no identifier; it would turn into "X" if the
    // repair changed all strings.
    writePlist(category / (std::string("i_") + kLowerItem) / "item-info.plist",
               {{"ITEM_ID", Value(kLowerItem)}, {"itemIdAtCreation", Value(kLowerItem)}, {"CAT_NAME", Value("x")}});
    // An item without "itemIdAtCreation", and one with a damaged plist.
    writePlist(category / "i_ef560000-0000-4000-8000-000000000001" / "item-info.plist",
               {{"ITEM_ID", Value("ef560000-0000-4000-8000-000000000001")}});
    writeTextFile(category / "i_ef560000-0000-4000-8000-000000000002" / "item-info.plist", "<plist><dict><key>");
    // This folder has neither the "c_" nor the "i_" prefix and has to keep its name.
    writeTextFile(tree / "short" / "file", "kept");
}

class DesktopBackupRepairTest : public BackupTest {};

TEST_F(DesktopBackupRepairTest, FoldersAndIdentifiersEndInUpperCase) {
    const fs::path tree = root() / "tree";
    makeDesktopTree(tree);
    DesktopBackupRepair::repairTree(tree);

    const fs::path category = tree / ("c_" + upper(kLowerCategory));
    ASSERT_TRUE(fs::is_directory(category));
    EXPECT_FALSE(fs::exists(tree / (std::string("c_") + kLowerCategory)));
    EXPECT_TRUE(fs::exists(tree / "short" / "file"));
    EXPECT_EQ(*readPlist(category / "category-info.plist").at("categoryId").string(), upper(kLowerCategory));
    EXPECT_EQ(readTextFile(category / "categoryIcon"), "not a plist");

    const auto item = readPlist(category / ("i_" + upper(kLowerItem)) / "item-info.plist");
    EXPECT_EQ(*item.at("ITEM_ID").string(), upper(kLowerItem));
    EXPECT_EQ(*item.at("itemIdAtCreation").string(), upper(kLowerItem));
    EXPECT_EQ(*item.at("CAT_NAME").string(), "x");
    // Only keys that are there are written.
    const auto bare = readPlist(category / "i_EF560000-0000-4000-8000-000000000001" / "item-info.plist");
    EXPECT_EQ(bare.count("itemIdAtCreation"), 0u);
    // The folder of a damaged plist is still renamed, and the plist keeps its bytes.
    EXPECT_EQ(readTextFile(category / "i_EF560000-0000-4000-8000-000000000002" / "item-info.plist"),
              "<plist><dict><key>");
    // Searches all levels, so a leftover name inside a category shows as well as one at the top.
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        EXPECT_EQ(entry.path().filename().string().find("$$"), std::string::npos) << entry.path();
}

TEST_F(DesktopBackupRepairTest, ADesktopBackupRestoresRepaired) {
    // The desktop's archive: the same layout, unencrypted, with this vault's keys.
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    const fs::path unpacked = root() / "desktop";
    // Starting from a real backup keeps all that surrounds the tree valid, so the tree is the one
    // part that differs.
    ASSERT_TRUE(runCommand("unzip -qq -P " + CryptoSettings::archivePassword() + " " + shellQuoted(*written.text) +
                           " -d " + shellQuoted(unpacked)));
    // The vault's own tree goes first; otherwise its categories would be mixed with the desktop
    // ones.
    fs::remove_all(unpacked / "RootUserDocument");
    makeDesktopTree(unpacked / "RootUserDocument");
    const fs::path archive = root() / "desk.vqbz";
    // Zipping "." from inside the folder keeps the paths relative to the archive's root, and
    // without -P the entries are not encrypted.
    ASSERT_TRUE(runCommand("cd " + shellQuoted(unpacked) + " && zip -qr " + shellQuoted(archive) + " ."));

    ASSERT_TRUE(restore(archive, kBackupPassword).ok);
    const fs::path tree =
        ContextManagement::sharedInstance()->availableFileContextImportBackup()->contextRootDirectoryPath();
    // Looks into the import store's folder, where both the category and the item level must be in
    // upper case.
    EXPECT_TRUE(fs::is_directory(tree / ("c_" + upper(kLowerCategory)) / ("i_" + upper(kLowerItem))));
}

}  // namespace
}  // namespace kestrin::test
