/*
 * Checks a background queue that syncs the files added to it and returns from finish the set of
 * paths that were synced.
 */
#include "platform/foundation/BackgroundFileSync.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

namespace fs = std::filesystem;
using platform::BackgroundFileSync;
using platform::NSFileManager;

namespace {

class BackgroundFileSyncTest : public kestrin::test::TestDevice {};

TEST_F(BackgroundFileSyncTest, FilesHandedOverAreListedOnceSyncedAndMissingOnesAreNot) {
    std::vector<fs::path> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(root() / ("f" + std::to_string(i)));
        ASSERT_TRUE(NSFileManager::writeAtomically(files.back(), platform::toBytes(std::to_string(i))));
    }
    BackgroundFileSync sync(3);
    for (const auto& file : files) sync.add(file);
    sync.add(root() / "missing");
    const auto synced = sync.finish();
    // 41 paths were added and 40 must come back; the missing file neither appears nor stops the
    // others.
    EXPECT_EQ(synced.size(), files.size());
    for (const auto& file : files) EXPECT_TRUE(synced.count(file.native())) << file;
    EXPECT_FALSE(synced.count((root() / "missing").native())) << "a failed sync is not listed";
    // Later files are not taken, and a second finish lists nothing more.
    sync.add(files.front());
    EXPECT_TRUE(sync.finish().empty());
}

TEST_F(BackgroundFileSyncTest, DroppedWithoutFinishItEndsWithoutWaitingForTheQueue) {
    // There is nothing to expect here: the test passes once the destructor returns with entries
    // possibly still queued, and a hang would be the failure.
    BackgroundFileSync sync(2);
    for (int i = 0; i < 1000; ++i) sync.add(root() / ("absent-" + std::to_string(i)));
}

}  // namespace
