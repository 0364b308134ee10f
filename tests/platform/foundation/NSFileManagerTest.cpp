/*
 * Runs NSFileManager against real files under root(): atomic writes, listing, sizes, backup marks,
 * moves, clean-up of leftovers and folder creation. A test builds a small tree, calls the
 * operation and checks the outcome by return value, by error code and often by looking at the disk
 * through ::stat or std::filesystem. Failures are provoked through two hooks, one called before a
 * rename and one called for each folder sync; a nonzero errno value returned by either becomes the
 * error of the operation. Both hooks are set through static functions and so outlive the test
 * body, which is why the fixture clears them after each test.
 */
#include "platform/foundation/NSFileManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/ParallelSync.h"
#include "tests/support/TestDevice.h"

using platform::Bytes;
using platform::NSFileManager;
using platform::toBytes;

namespace {

class NSFileManagerTest : public kestrin::test::TestDevice {
protected:
    // Some hooks capture locals of a test body by reference, and those are gone by now. Clearing
    // comes before the base teardown so that nothing done there can call into them, and it also
    // covers a test that an ASSERT ended early.
    void TearDown() override {
        NSFileManager::setFaultBeforeRename(nullptr);
        platform::ParallelSync::setFolderSyncHook(nullptr);
        TestDevice::TearDown();
    }
};

TEST_F(NSFileManagerTest, AtomicWriteReplacesContentAndProtectsIt) {
    const auto path = root() / "keys";
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("first")));
    // The second content is longer than the first, so the comparison below fails if the old length
    // or any old bytes survive.
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("second, longer")));
    EXPECT_EQ(NSFileManager::contentsAtPath(path), toBytes("second, longer"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Neither write named a protection, so 0600 is what the default gives. The mask drops the file
    // type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The file already exists with 0600 here; ending at 0644 shows that the mode follows the
    // protection of the latest write and isn't inherited from the file replaced.
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("open"), NSFileManager::Protection::None));
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(NSFileManagerTest, AWriteInterruptedBeforeTheRenameLeavesTheOldContent) {
    const auto path = root() / "keys";
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("old content")));
    // The hook's return value is an errno code: nonzero stops the write just before its rename,
    // when the new bytes haven't yet taken the target's name.
    NSFileManager::setFaultBeforeRename([](const std::filesystem::path&) { return ENOSPC; });
    platform::Error error;
    // The protection is spelled out only because the error pointer comes after it in the parameter
    // list.
    EXPECT_FALSE(NSFileManager::writeAtomically(path, toBytes("new content"), NSFileManager::Protection::Complete,
                                                &error));
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_EQ(NSFileManager::contentsAtPath(path), toBytes("old content"));
    // Leftover temporary files are dot-less siblings, never the target itself.
    NSFileManager::setFaultBeforeRename(nullptr);
    // The same path must be writable again after the failed attempt, whatever that attempt left
    // beside it.
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("new content")));
    EXPECT_EQ(NSFileManager::contentsAtPath(path), toBytes("new content"));
}

TEST_F(NSFileManagerTest, WriteIntoAMissingFolderFailsAndReportsIt) {
    platform::Error error;
    // A write doesn't create the folders above its target; two levels are missing here and the
    // error is the plain POSIX one.
    EXPECT_FALSE(NSFileManager::writeAtomically(root() / "no" / "such" / "file", toBytes("x"),
                                                NSFileManager::Protection::Complete, &error));
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
    EXPECT_EQ(error.code, ENOENT);
}

TEST_F(NSFileManagerTest, ListingSkipsDotFilesAndIsSorted) {
    const auto folder = root() / "list";
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder));
    // Created out of order, so that a listing in creation order would fail the comparison.
    for (const char* name : {"b", "a", ".hidden", "c"})
        ASSERT_TRUE(NSFileManager::writeAtomically(folder / name, toBytes("x")));
    auto names = NSFileManager::contentsOfDirectoryAtPath(folder);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"a", "b", "c"}));
    // A missing folder gives no list at all, which callers can tell from the empty list of an
    // empty folder.
    EXPECT_FALSE(NSFileManager::contentsOfDirectoryAtPath(root() / "missing"));
}

TEST_F(NSFileManagerTest, RecursiveSizeNeverFollowsSymbolicLinks) {
    const auto folder = root() / "tree";
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder / "sub"));
    ASSERT_TRUE(NSFileManager::writeAtomically(folder / "one", Bytes(100, 1)));
    ASSERT_TRUE(NSFileManager::writeAtomically(folder / "sub" / "two", Bytes(50, 2)));
    const auto outside = root() / "outside";
    // Far larger than the rest of the tree, so following either link would show at once in the
    // sum.
    ASSERT_TRUE(NSFileManager::writeAtomically(outside, Bytes(100000, 3)));
    std::filesystem::create_symlink(outside, folder / "link-to-file");
    std::filesystem::create_directory_symlink(root(), folder / "link-to-root");  // a loop if followed
    // A symbolic link counts with its own size, which is the length of the path it stores. With
    // the files of 100 and 50 bytes the expected total is 150 plus those two lengths; folders add
    // nothing.
    const uint64_t linkSizes = std::filesystem::read_symlink(folder / "link-to-file").string().size() +
                               std::filesystem::read_symlink(folder / "link-to-root").string().size();
    EXPECT_EQ(NSFileManager::recursiveSizeAtPath(folder), 150 + linkSizes);
    // A path to a plain file gives that file's size, and a missing path gives 0 rather than an
    // error.
    EXPECT_EQ(NSFileManager::recursiveSizeAtPath(folder / "one"), 100u);
    EXPECT_EQ(NSFileManager::recursiveSizeAtPath(root() / "missing"), 0u);
}

TEST_F(NSFileManagerTest, BackupExclusionMarkIsSetReadAndCleared) {
    const auto path = root() / "TEMP_UNENCRYPTED";
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(path));
    EXPECT_FALSE(NSFileManager::isExcludedFromBackup(path));
    ASSERT_TRUE(NSFileManager::setExcludedFromBackup(path, true));
    EXPECT_TRUE(NSFileManager::isExcludedFromBackup(path));
    ASSERT_TRUE(NSFileManager::setExcludedFromBackup(path, false));
    EXPECT_FALSE(NSFileManager::isExcludedFromBackup(path));
    // The mark is kept on the item itself, so a missing item can't take one and the call reports
    // failure.
    EXPECT_FALSE(NSFileManager::setExcludedFromBackup(root() / "missing", true));
}

TEST_F(NSFileManagerTest, MoveCopyLinkReplaceAndRemove) {
    const auto a = root() / "a";
    ASSERT_TRUE(NSFileManager::writeAtomically(a, toBytes("A")));
    ASSERT_TRUE(NSFileManager::copyItemAtPath(a, root() / "b"));
    EXPECT_FALSE(NSFileManager::copyItemAtPath(a, root() / "b"));  // never overwrites
    ASSERT_TRUE(NSFileManager::linkItemAtPath(a, root() / "hard"));
    // The count is 2 for "a" and "hard"; "b" is a copy with an inode of its own and doesn't add to
    // it.
    EXPECT_EQ(std::filesystem::hard_link_count(a), 2u);
    ASSERT_TRUE(NSFileManager::moveItemAtPath(root() / "b", root() / "c"));
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(root() / "b"));

    ASSERT_TRUE(NSFileManager::writeAtomically(root() / "new", toBytes("NEW")));
    // The item to be replaced comes first, its replacement second. The replacement is moved, not
    // copied, so "new" no longer exists afterwards.
    ASSERT_TRUE(NSFileManager::replaceItemAtPath(root() / "c", root() / "new"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "c"), toBytes("NEW"));
    EXPECT_FALSE(NSFileManager::replaceItemAtPath(root() / "c", root() / "new"));  // already moved

    platform::Error error;
    ASSERT_TRUE(NSFileManager::removeItemAtPath(root() / "c"));
    // Removing something already gone is a failure with ENOENT, not a silent success.
    EXPECT_FALSE(NSFileManager::removeItemAtPath(root() / "c", &error));
    EXPECT_EQ(error.code, ENOENT);
}

TEST_F(NSFileManagerTest, OnlyTheTemporaryFilesOfInterruptedAtomicWritesAreLeftovers) {
    // A real leftover: the write stops before its rename, as a killed process would.
    const auto base = root() / "vault";
    const auto folder = base / "store" / "ITEM-1";
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder));
    NSFileManager::setFaultBeforeRename([](const std::filesystem::path&) { return EIO; });
    ASSERT_FALSE(NSFileManager::writeAtomically(folder / "document", toBytes("half")));
    // The second leftover lies directly in the base and the first two folders below it, so the
    // clean-up has to cover both the top level and the depths.
    ASSERT_FALSE(NSFileManager::writeAtomically(base / "keys", toBytes("half")));
    NSFileManager::setFaultBeforeRename(nullptr);
    std::vector<std::filesystem::path> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
        if (entry.is_regular_file()) made.push_back(entry.path());
    // One file for each stopped write: the temporary one. A target that had appeared as well would
    // raise the count.
    ASSERT_EQ(made.size(), 2u);
    for (const auto& path : made) EXPECT_TRUE(NSFileManager::isAtomicWriteLeftoverName(path.filename().string()));

    // Names that only look alike are somebody's files.
    const char* const lookAlikes[] = {
        "notes.tmp-",                  // no digits
        "notes.tmp-0123456789a",       // too few
        "notes.tmp-0123456789abc",     // too many
        "notes.tmp-0123456789AB",      // upper case: never written so
        "notes.tmp-0123456789ag",      // not hexadecimal
        "notes.tmp-0123456789ab.pdf",  // something after the digits
        ".tmp-0123456789ab",           // no target name
        "notes.tmp_0123456789ab",
    };
    // Written only after the real leftovers were collected, and with the hook cleared, so these
    // files reach their final names and stay out of the expected list.
    for (const char* name : lookAlikes) {
        EXPECT_FALSE(NSFileManager::isAtomicWriteLeftoverName(name)) << name;
        ASSERT_TRUE(NSFileManager::writeAtomically(folder / name, toBytes("keep me")));
    }
    // A folder with a leftover's name is not a leftover.
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder / "album.tmp-0123456789ab"));

    auto removed = NSFileManager::removeAtomicWriteLeftoversAtPath(base);
    // Directory iteration has no defined order, so both lists are sorted before they are compared.
    std::sort(removed.begin(), removed.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(removed, made);
    for (const auto& path : made) EXPECT_FALSE(std::filesystem::exists(path));
    for (const char* name : lookAlikes) EXPECT_EQ(NSFileManager::contentsAtPath(folder / name), toBytes("keep me"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "album.tmp-0123456789ab"));
    EXPECT_TRUE(NSFileManager::removeAtomicWriteLeftoversAtPath(root() / "missing").empty());
}

TEST_F(NSFileManagerTest, AFileMovedAsideNeverReplacesAnother) {
    const auto path = root() / "settings.plist";
    // Each round writes the same path anew and moves it away. The first goes to ".damaged"; as
    // that name is then taken, the next two get "-2" and "-3", and the oldest content keeps the
    // plain name.
    for (const char* content : {"one", "two", "three"}) {
        ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes(content)));
        ASSERT_TRUE(NSFileManager::moveItemAsideAtPath(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "settings.plist.damaged"), toBytes("one"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "settings.plist.damaged-2"), toBytes("two"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "settings.plist.damaged-3"), toBytes("three"));

    platform::Error error;
    EXPECT_FALSE(NSFileManager::moveItemAsideAtPath(root() / "missing", &error));
    EXPECT_EQ(error.code, ENOENT);
}

}  // namespace

namespace {

TEST_F(NSFileManagerTest, NewFoldersAreOwnerOnlyWhateverTheUmask) {
    // The umask belongs to the whole process, so it is put back before the first ASSERT can leave
    // the test. With 022 a folder requested as 0777 would end up as 0755, which the check for 0700
    // would catch.
    const mode_t previous = ::umask(022);
    const bool made = NSFileManager::createDirectoryAtPath(root() / "a" / "b" / "c");
    ::umask(previous);
    ASSERT_TRUE(made);
    // The two folders made on the way must be as private as the last one.
    for (const auto& folder : {root() / "a", root() / "a" / "b", root() / "a" / "b" / "c"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // An existing folder is a success; a file in the way is not.
    EXPECT_TRUE(NSFileManager::createDirectoryAtPath(root() / "a" / "b"));
    ASSERT_TRUE(NSFileManager::writeAtomically(root() / "file", toBytes("x")));
    platform::Error error;
    EXPECT_FALSE(NSFileManager::createDirectoryAtPath(root() / "file" / "below", &error));
    EXPECT_EQ(error.code, ENOTDIR);
}

TEST_F(NSFileManagerTest, EveryRenameIntoPlaceMeetsTheFaultHook) {
    const auto target = root() / "document";
    ASSERT_TRUE(NSFileManager::writeAtomically(target, toBytes("old")));
    ASSERT_TRUE(NSFileManager::writeAtomically(root() / "staged", toBytes("new")));
    // Fails only when handed the target's path, which pins that the hook is told the destination
    // of a rename and not its source.
    NSFileManager::setFaultBeforeRename(
        [&](const std::filesystem::path& path) { return path == target ? ENOSPC : 0; });
    platform::Error error;
    EXPECT_FALSE(NSFileManager::renameIntoPlace(root() / "staged", target, &error));
    EXPECT_EQ(error.code, ENOSPC);
    // The staged item survived the first failure, so the same pair can be tried through the second
    // function; both must stop at the hook and leave both files as they were.
    EXPECT_FALSE(NSFileManager::replaceItemAtPath(target, root() / "staged", &error));
    EXPECT_EQ(NSFileManager::contentsAtPath(target), toBytes("old"));
    EXPECT_TRUE(NSFileManager::fileExistsAtPath(root() / "staged")) << "the caller removes its temporary item";
    NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_TRUE(NSFileManager::renameIntoPlace(root() / "staged", target, &error));
    EXPECT_EQ(NSFileManager::contentsAtPath(target), toBytes("new"));
}

// A new folder lasts only once its parent's entries are on disk: each folder
// made is followed by a sync of its parent, now or with the open batch.
TEST_F(NSFileManagerTest, EveryNewFolderHasItsParentSynced) {
    std::vector<std::filesystem::path> synced;
    // The hook reads this by reference, so assigning it later switches between success and failure
    // without installing a new hook.
    int failWith = 0;
    platform::ParallelSync::setFolderSyncHook([&](const std::filesystem::path& folder) {
        synced.push_back(folder);
        return failWith;
    });
    const auto a = root() / "a";
    struct Case {
        std::filesystem::path folder;
        std::vector<std::filesystem::path> parents;
    };
    // The order of the cases matters: the first makes a, a/b and a/b/c, hence three syncs; the
    // second finds a/b in place and makes only d, hence one; the third makes nothing. Comparing
    // whole lists also catches a repeated or misplaced sync.
    for (const auto& [folder, parents] : std::vector<Case>{
             {a / "b" / "c", {root(), a, a / "b"}},  // outermost first
             {a / "b" / "d", {a / "b"}},
             {a / "b", {}},                           // already there: nothing to make durable
         }) {
        synced.clear();
        EXPECT_TRUE(NSFileManager::createDirectoryAtPath(folder)) << folder;
        EXPECT_EQ(synced, parents) << folder;
    }

    // A parent that cannot be synced fails the creation.
    synced.clear();
    failWith = EIO;
    platform::Error error;
    EXPECT_FALSE(NSFileManager::createDirectoryAtPath(a / "e", &error));
    EXPECT_EQ(error.code, EIO);
    failWith = 0;

    // Inside a batch the parent is synced by the commit, with the batch's folders.
    synced.clear();
    std::map<std::size_t, platform::Error> failed;
    {
        // The batch isn't passed to the calls below; while it is open, folder creation succeeds
        // without syncing and leaves the parent for commit. The inner scope ends this batch before
        // the next one is opened.
        platform::AtomicWriteBatch batch;
        ASSERT_TRUE(NSFileManager::createDirectoryAtPath(a / "f"));
        EXPECT_TRUE(synced.empty());
        ASSERT_TRUE(batch.commit(failed));
    }
    // Only the parent is expected: the new folder f is empty, so it has no entries of its own to
    // sync.
    EXPECT_EQ(synced, std::vector<std::filesystem::path>{a});
    synced.clear();
    {
        platform::AtomicWriteBatch batch;
        ASSERT_TRUE(NSFileManager::createDirectoryAtPath(a / "g"));
        ASSERT_TRUE(NSFileManager::writeAtomically(a / "g" / "file", toBytes("x")));
        EXPECT_TRUE(synced.empty());
        ASSERT_TRUE(batch.commit(failed));
    }
    EXPECT_TRUE(failed.empty());
    // With a file in the new folder, both a and a/g must be synced. The test looks for each of
    // them and leaves their order open.
    EXPECT_NE(std::find(synced.begin(), synced.end(), a), synced.end());
    EXPECT_NE(std::find(synced.begin(), synced.end(), a / "g"), synced.end());
    EXPECT_EQ(NSFileManager::contentsAtPath(a / "g" / "file"), toBytes("x"));
}

}  // namespace
