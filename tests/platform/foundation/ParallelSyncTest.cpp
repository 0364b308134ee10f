/*
 * Checks that syncing many files or folders answers 0 when all of them exist, and otherwise gives
 * the error and the path that failed. The fixture builds one folder per file, so the same set
 * serves for file and folder syncs. The last test goes through DeferredFolderSync, which renames
 * files into place first and syncs their folders together in finish.
 */
#include "platform/foundation/ParallelSync.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DeferredFolderSync.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

using platform::NSFileManager;
using platform::ParallelSync;
using platform::toBytes;

namespace fs = std::filesystem;

namespace {

class ParallelSyncTest : public kestrin::test::TestDevice {
protected:
    // `count` folders under `parent`, each holding one file; answers the files.
    std::vector<fs::path> makeFiles(std::size_t count, const std::string& parent = "files") {
        std::vector<fs::path> files;
        for (std::size_t i = 0; i < count; ++i) {
            const auto folder = root() / parent / ("f_" + std::to_string(i));
            EXPECT_TRUE(NSFileManager::createDirectoryAtPath(folder));
            files.push_back(folder / "data");
            EXPECT_TRUE(NSFileManager::writeAtomically(files.back(), toBytes(std::to_string(i))));
        }
        return files;
    }
};

TEST_F(ParallelSyncTest, EveryPathIsSyncedAloneOrByThreadsAndAMissingOneIsReported) {
    // Below and above the one-thread limit; the missing path sits in the middle.
    for (std::size_t count : {std::size_t{3}, ParallelSync::kSyncEachLimit * 4}) {
        SCOPED_TRACE(count);
        // Each count gets a parent folder of its own, so the rounds do not share files.
        const auto files = makeFiles(count, "run" + std::to_string(count));
        std::vector<fs::path> folders;
        for (const auto& file : files) folders.push_back(file.parent_path());
        EXPECT_EQ(ParallelSync::syncFiles(files), 0);
        EXPECT_EQ(ParallelSync::syncStartedFiles(files), 0);
        EXPECT_EQ(ParallelSync::syncFolders(folders), 0);

        auto withMissing = files;
        const fs::path missing = root() / "missing" / "data";
        // With 3 files the missing one goes in at index 1, with existing files on both sides, so a
        // sync that looked only at the first or last path would miss it.
        withMissing.insert(withMissing.begin() + static_cast<long>(count / 2), missing);
        fs::path failedAt;
        EXPECT_EQ(ParallelSync::syncFiles(withMissing, &failedAt), ENOENT);
        EXPECT_EQ(failedAt, missing);
        // Cleared before each call, so a path left by the call before cannot satisfy the check.
        failedAt.clear();
        EXPECT_EQ(ParallelSync::syncStartedFiles(withMissing, &failedAt), ENOENT);
        EXPECT_EQ(failedAt, missing);
        folders.insert(folders.begin() + static_cast<long>(count / 2), missing.parent_path());
        failedAt.clear();
        EXPECT_EQ(ParallelSync::syncFolders(folders, &failedAt), ENOENT);
        EXPECT_EQ(failedAt, missing.parent_path());
    }
}

TEST_F(ParallelSyncTest, DeferredRenamesAreSyncedTogetherAndAFolderGoneIsReported) {
    // Twice the limit, so there are more folders than one thread syncs alone.
    const auto files = makeFiles(ParallelSync::kSyncEachLimit * 2);
    {
        platform::DeferredFolderSync renames;
        for (const auto& file : files) {
            // The new file lies beside its target, so the rename stays in one folder, and that
            // folder is the one to sync.
            const fs::path temporary = file.string() + ".new";
            ASSERT_TRUE(NSFileManager::writeAtomically(temporary, toBytes("new")));
            ASSERT_TRUE(renames.renameIntoPlace(temporary, file));
        }
        EXPECT_TRUE(renames.finish());
    }
    for (const auto& file : files) EXPECT_EQ(NSFileManager::contentsAtPath(file), toBytes("new"));

    // A folder removed between the rename and the sync: the sync says so.
    platform::DeferredFolderSync renames;
    const fs::path temporary = files.front().string() + ".new";
    ASSERT_TRUE(NSFileManager::writeAtomically(temporary, toBytes("newer")));
    ASSERT_TRUE(renames.renameIntoPlace(temporary, files.front()));
    // The rename itself worked, so only finish can notice that the folder is gone. It must answer
    // false and not skip the folder.
    fs::remove_all(files.front().parent_path());
    EXPECT_FALSE(renames.finish());
}

}  // namespace
