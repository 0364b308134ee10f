#include "platform/foundation/NSFileManager.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/TestDevice.h"

using platform::Bytes;
using platform::NSFileManager;
using platform::toBytes;

namespace {

class NSFileManagerTest : public kestrin::test::TestDevice {
protected:
    void TearDown() override {
        NSFileManager::setFaultBeforeRename(nullptr);
        TestDevice::TearDown();
    }
};

TEST_F(NSFileManagerTest, AtomicWriteReplacesContentAndProtectsIt) {
    const auto path = root() / "keys";
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("first")));
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("second, longer")));
    EXPECT_EQ(NSFileManager::contentsAtPath(path), toBytes("second, longer"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("open"), NSFileManager::Protection::None));
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(NSFileManagerTest, AWriteInterruptedBeforeTheRenameLeavesTheOldContent) {
    const auto path = root() / "keys";
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("old content")));
    NSFileManager::setFaultBeforeRename([](const std::filesystem::path&) { return ENOSPC; });
    platform::Error error;
    EXPECT_FALSE(NSFileManager::writeAtomically(path, toBytes("new content"), NSFileManager::Protection::Complete,
                                                &error));
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_EQ(NSFileManager::contentsAtPath(path), toBytes("old content"));
    // Leftover temporary files are dot-less siblings, never the target itself.
    NSFileManager::setFaultBeforeRename(nullptr);
    ASSERT_TRUE(NSFileManager::writeAtomically(path, toBytes("new content")));
    EXPECT_EQ(NSFileManager::contentsAtPath(path), toBytes("new content"));
}

TEST_F(NSFileManagerTest, WriteIntoAMissingFolderFailsAndReportsIt) {
    platform::Error error;
    EXPECT_FALSE(NSFileManager::writeAtomically(root() / "no" / "such" / "file", toBytes("x"),
                                                NSFileManager::Protection::Complete, &error));
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
    EXPECT_EQ(error.code, ENOENT);
}

TEST_F(NSFileManagerTest, ListingSkipsDotFilesAndIsSorted) {
    const auto folder = root() / "list";
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder));
    for (const char* name : {"b", "a", ".hidden", "c"})
        ASSERT_TRUE(NSFileManager::writeAtomically(folder / name, toBytes("x")));
    auto names = NSFileManager::contentsOfDirectoryAtPath(folder);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(NSFileManager::contentsOfDirectoryAtPath(root() / "missing"));
}

TEST_F(NSFileManagerTest, RecursiveSizeNeverFollowsSymbolicLinks) {
    const auto folder = root() / "tree";
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder / "sub"));
    ASSERT_TRUE(NSFileManager::writeAtomically(folder / "one", Bytes(100, 1)));
    ASSERT_TRUE(NSFileManager::writeAtomically(folder / "sub" / "two", Bytes(50, 2)));
    const auto outside = root() / "outside";
    ASSERT_TRUE(NSFileManager::writeAtomically(outside, Bytes(100000, 3)));
    std::filesystem::create_symlink(outside, folder / "link-to-file");
    std::filesystem::create_directory_symlink(root(), folder / "link-to-root");  // a loop if followed
    const uint64_t linkSizes = std::filesystem::read_symlink(folder / "link-to-file").string().size() +
                               std::filesystem::read_symlink(folder / "link-to-root").string().size();
    EXPECT_EQ(NSFileManager::recursiveSizeAtPath(folder), 150 + linkSizes);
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
    EXPECT_FALSE(NSFileManager::setExcludedFromBackup(root() / "missing", true));
}

TEST_F(NSFileManagerTest, MoveCopyLinkReplaceAndRemove) {
    const auto a = root() / "a";
    ASSERT_TRUE(NSFileManager::writeAtomically(a, toBytes("A")));
    ASSERT_TRUE(NSFileManager::copyItemAtPath(a, root() / "b"));
    EXPECT_FALSE(NSFileManager::copyItemAtPath(a, root() / "b"));  // never overwrites
    ASSERT_TRUE(NSFileManager::linkItemAtPath(a, root() / "hard"));
    EXPECT_EQ(std::filesystem::hard_link_count(a), 2u);
    ASSERT_TRUE(NSFileManager::moveItemAtPath(root() / "b", root() / "c"));
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(root() / "b"));

    ASSERT_TRUE(NSFileManager::writeAtomically(root() / "new", toBytes("NEW")));
    ASSERT_TRUE(NSFileManager::replaceItemAtPath(root() / "c", root() / "new"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "c"), toBytes("NEW"));
    EXPECT_FALSE(NSFileManager::replaceItemAtPath(root() / "c", root() / "new"));  // already moved

    platform::Error error;
    ASSERT_TRUE(NSFileManager::removeItemAtPath(root() / "c"));
    EXPECT_FALSE(NSFileManager::removeItemAtPath(root() / "c", &error));
    EXPECT_EQ(error.code, ENOENT);
}

}  // namespace

namespace {

TEST_F(NSFileManagerTest, NewFoldersAreOwnerOnlyWhateverTheUmask) {
    const mode_t previous = ::umask(022);
    const bool made = NSFileManager::createDirectoryAtPath(root() / "a" / "b" / "c");
    ::umask(previous);
    ASSERT_TRUE(made);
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
    NSFileManager::setFaultBeforeRename(
        [&](const std::filesystem::path& path) { return path == target ? ENOSPC : 0; });
    platform::Error error;
    EXPECT_FALSE(NSFileManager::renameIntoPlace(root() / "staged", target, &error));
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_FALSE(NSFileManager::replaceItemAtPath(target, root() / "staged", &error));
    EXPECT_EQ(NSFileManager::contentsAtPath(target), toBytes("old"));
    EXPECT_TRUE(NSFileManager::fileExistsAtPath(root() / "staged")) << "the caller removes its temporary item";
    NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_TRUE(NSFileManager::renameIntoPlace(root() / "staged", target, &error));
    EXPECT_EQ(NSFileManager::contentsAtPath(target), toBytes("new"));
}

}  // namespace
