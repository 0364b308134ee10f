/*
 * Checks the two lists that the Dropbox synchronisation keeps in files: the paths already
 * synchronised, with their revisions, and the deletions still to be sent. Each list is read by its
 * constructor and written by save(), so the round-trip tests fill one object, save it and ask a
 * second one. Paths are compared without regard to case, and removing one also drops what lies
 * below it.
 */
#include "sync/icloud-dropbox/DbxSyncedPaths.h"
#include "sync/icloud-dropbox/DbxPendingDeletions.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

using DbxSyncedPathsTest = TestDevice;

TEST_F(DbxSyncedPathsTest, PathsAndTheirRevisionsComeBackFromTheFile) {
    const fs::path file = root() / "info" / DbxSyncedPaths::kFileName;
    {
        // The scope ends this object before the file is read again, so the answers further down
        // come from what was saved.
        DbxSyncedPaths paths(file);
        paths.add("/RootUserDocument/c_AB");
        paths.add("/RootUserDocument/c_AB/i_CD/item-info.plist", 7);
        paths.add("/RootUserDocument/c_AB/i_CD/item-info.plist");  // keeps the revision known
        paths.add("/RootUserDocument/c_AB/i_CD/file", 3);
        // A newer revision replaces the one known: 3 becomes 9.
        paths.add("/RootUserDocument/c_AB/i_CD/file", 9);
        ASSERT_TRUE(paths.save());
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    DbxSyncedPaths read(file);
    const struct {
        const char* path;
        bool listed;
        std::optional<int64_t> revision;
    } cases[] = {
        {"/rootuserdocument/c_ab", true, std::nullopt},
        {"/RootUserDocument/c_AB/i_CD/item-info.plist", true, 7},
        {"/rootuserdocument/c_ab/i_cd/file", true, 9},
        {"/RootUserDocument/c_AB/i_CD/icon", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read.contains(c.path), c.listed) << c.path;
        EXPECT_EQ(read.revision(c.path), c.revision) << c.path;
    }
    // Removing the category takes the item's file with it, two levels further down.
    read.remove("/RootUserDocument/c_AB");
    EXPECT_FALSE(read.contains("/RootUserDocument/c_AB/i_CD/file"));
}

TEST_F(DbxSyncedPathsTest, LinesWithoutOrWithABadRevisionKeepThePathOnly) {
    const fs::path file = root() / DbxSyncedPaths::kFileName;
    // One path a line, with an optional tab and revision. "/a/b\t12" gives 12, while "x1" is no
    // number and gives none; a bad revision must not cost the path, or the file would look never
    // synchronised. The text ends with a blank line.
    std::ofstream(file) << "/a/old-form\n/a/b\t12\n/a/c\tx1\n/a/d\t\n\n";
    DbxSyncedPaths paths(file);
    EXPECT_TRUE(paths.contains("/a/old-form"));
    EXPECT_EQ(paths.revision("/a/old-form"), std::nullopt);
    EXPECT_EQ(paths.revision("/a/b"), 12);
    EXPECT_TRUE(paths.contains("/a/c"));
    EXPECT_EQ(paths.revision("/a/c"), std::nullopt);
    EXPECT_TRUE(paths.contains("/a/d"));
}

// A folder is known once a file below it was, also from a list written
// before folders were listed; removing a path leaves its look-alikes.
TEST_F(DbxSyncedPathsTest, TheFoldersAboveAKnownFileAreKnownToo) {
    const fs::path file = root() / DbxSyncedPaths::kFileName;
    // Only two files are written, in lower case and without their folders, so the folders asked
    // about below must be derived from them.
    std::ofstream(file) << "/rootuserdocument/c_ab/i_cd/item-info.plist\t4\n/rootuserdocument/c_ab/i_cd-2/icon\n";
    DbxSyncedPaths paths(file);
    for (const char* folder : {"/RootUserDocument", "/RootUserDocument/c_AB", "/RootUserDocument/c_AB/i_CD"})
        EXPECT_TRUE(paths.contains(folder)) << folder;
    // The removal works on whole components: i_CD-2 starts with the same text as i_CD but is
    // another item and stays.
    paths.remove("/RootUserDocument/c_AB/i_CD");
    EXPECT_FALSE(paths.contains("/RootUserDocument/c_AB/i_CD/item-info.plist"));
    EXPECT_TRUE(paths.contains("/RootUserDocument/c_AB/i_CD-2/icon"));
    paths.add("/RootUserDocument/c_EF/i_GH/file", 2);
    EXPECT_TRUE(paths.contains("/RootUserDocument/c_EF/i_GH"));
}

TEST_F(DbxSyncedPathsTest, DeletionsStillOwedComeBackFromTheFileUntilSent) {
    const fs::path file = root() / "info" / DbxPendingDeletions::kFileName;
    {
        DbxPendingDeletions owed(file);
        owed.add("/RootUserDocument/c_AB/i_CD");
        owed.add("/RootUserDocument/c_AB/i_EF");
        owed.add("/RootUserDocument/c_GH");
        ASSERT_TRUE(owed.save());
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    DbxPendingDeletions owed(file);
    // A deletion covers its own path and everything below, not the folder above: c_AB is not
    // covered although two of its items are, whereas i_XY/icon is, through c_GH.
    const struct {
        const char* path;
        bool covered;
    } cases[] = {
        {"/rootuserdocument/c_ab/i_cd", true},
        {"/RootUserDocument/c_AB/i_CD/item-info.plist", true},
        {"/RootUserDocument/c_AB", false},
        {"/RootUserDocument/c_AB/i_CD-2", false},
        {"/RootUserDocument/c_GH/i_XY/icon", true},
    };
    for (const auto& c : cases) EXPECT_EQ(owed.covers(c.path), c.covered) << c.path;
    // Sent: the path and what lies below it go; made again here: the path and the folders above it.
    owed.remove("/RootUserDocument/c_AB/i_CD");
    EXPECT_FALSE(owed.covers("/RootUserDocument/c_AB/i_CD/file"));
    EXPECT_TRUE(owed.covers("/RootUserDocument/c_AB/i_EF"));
    // Something made again inside c_GH cancels the deletion owed for that folder, which would
    // otherwise take the new file along.
    owed.madeAgain("/RootUserDocument/c_GH/category-info.plist");
    EXPECT_FALSE(owed.covers("/RootUserDocument/c_GH"));
    // The one entry left comes back in lower case, the form in which paths() gives them.
    EXPECT_EQ(owed.paths(), std::set<std::string>{"/rootuserdocument/c_ab/i_ef"});
}

}  // namespace
}  // namespace kestrin::test
