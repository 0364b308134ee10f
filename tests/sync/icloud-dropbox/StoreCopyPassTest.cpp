/*
 * Exercises StoreCopyPass, which puts files from a container into the store at once but leaves the
 * syncing of their folders to finish(). Two process-wide hooks make this visible: one records each
 * folder sync and can make it fail, the other fails a rename. The tests follow a pass from copy()
 * to finish() and compare the files in the store, the names beside them, the synced folders and
 * whether the pass is empty again.
 */
#include "sync/icloud-dropbox/StoreCopyPass.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ParallelSync.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::NSFileManager;
using platform::ParallelSync;

class StoreCopyPassTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        container = root() / "container";
        store = root() / "store";
        fs::create_directories(container);
        fs::create_directories(store);
        // The hook returns an errno value, 0 for success. It records the folder even when it then
        // reports failure, and it locks because `synced` is shared with the test's own reads.
        ParallelSync::setFolderSyncHook([this](const fs::path& folder) {
            std::lock_guard lock(mutex);
            synced.insert(folder);
            return failSyncs ? EIO : 0;
        });
    }
    // The hooks are process-wide and capture the fixture or a test's locals, so they are taken off
    // before those go away.
    void TearDown() override {
        ParallelSync::setFolderSyncHook(nullptr);
        NSFileManager::setFaultBeforeRename(nullptr);
        TestDevice::TearDown();
    }

    fs::path write(const fs::path& path, const std::string& content) const {
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(NSFileManager::writeAtomically(path, platform::toBytes(content)));
        return path;
    }
    static std::string read(const fs::path& path) {
        auto bytes = NSFileManager::contentsAtPath(path);
        return bytes ? platform::toString(*bytes) : std::string("<missing>");
    }
    // The store's folders synced (the device's own, where the coordination
    // keeps its lock file, are not the copies' concern).
    std::set<fs::path> syncedFolders() {
        std::lock_guard lock(mutex);
        std::set<fs::path> inStore;
        for (const auto& folder : synced)
            if (folder.string().starts_with(store.string())) inStore.insert(folder);
        return inStore;
    }
    // The names in `folder`: the copy and what it left behind.
    static std::set<std::string> namesIn(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path container;
    fs::path store;
    std::mutex mutex;
    std::set<fs::path> synced;
    std::atomic<bool> failSyncs{false};
};

TEST_F(StoreCopyPassTest, CopiesAreInPlaceAtOnceAndTheirFoldersAreSyncedOnceAtTheFinish) {
    const auto source = write(container / "c_A" / "i_1" / "item-info.plist", "new item");
    // Moved three hours back, so a copy that merely got the current time could not pass for one
    // that kept its source's.
    const auto sourceTime = fs::last_write_time(source) - std::chrono::hours(3);
    fs::last_write_time(source, sourceTime);
    const auto other = write(container / "c_A" / "i_2" / "item-info.plist", "second item");
    const auto replaced = write(store / "c_A" / "i_3" / "item-info.plist", "old content");
    const auto newer = write(container / "c_A" / "i_3" / "item-info.plist", "new content");
    // Forgets folders synced while the files were being prepared.
    synced.clear();

    StoreCopyPass pass;
    ASSERT_TRUE(pass.copy(source, store / "c_A" / "i_1" / "item-info.plist"));
    ASSERT_TRUE(pass.copy(other, store / "c_A" / "i_2" / "item-info.plist"));
    ASSERT_TRUE(pass.copy(newer, replaced));

    // The store's readers find each copy whole right after it, owner-only,
    // written when its source was; no temporary file is left beside it.
    const auto copied = store / "c_A" / "i_1" / "item-info.plist";
    EXPECT_EQ(read(copied), "new item");
    EXPECT_EQ(read(store / "c_A" / "i_2" / "item-info.plist"), "second item");
    EXPECT_EQ(read(replaced), "new content");
    EXPECT_EQ(fs::last_write_time(copied), sourceTime);
    struct stat info {};
    ASSERT_EQ(::stat(copied.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(copied.parent_path()), std::set<std::string>{"item-info.plist"});
    EXPECT_EQ(namesIn(replaced.parent_path()), std::set<std::string>{"item-info.plist"});
    // No folder is synced copy by copy.
    EXPECT_TRUE(syncedFolders().empty());
    EXPECT_FALSE(pass.empty());

    // The finish syncs each folder that got a file or a new folder.
    ASSERT_TRUE(pass.finish());
    // c_A is listed because it gained the new folders i_1 and i_2. i_3 existed already but
    // received a file. The store's root gained nothing, since c_A was there from the start, and so
    // is absent.
    EXPECT_EQ(syncedFolders(), (std::set<fs::path>{store / "c_A", store / "c_A" / "i_1", store / "c_A" / "i_2",
                                                     store / "c_A" / "i_3"}));
    EXPECT_TRUE(pass.empty());
}

TEST_F(StoreCopyPassTest, ARefusedCopyLeavesTheStoreFileAsItWas) {
    const auto regular = write(container / "c_A" / "i_1" / "item-info.plist", "new content");
    // A folder stands where the source file is expected.
    fs::create_directories(container / "c_A" / "i_2" / "item-info.plist");
    fs::create_symlink(regular, container / "c_A" / "i_3.plist");
    ASSERT_EQ(::mkfifo((container / "c_A" / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path source;
        bool renameFails;
    };
    const Case cases[] = {
        {"missing source", container / "c_A" / "i_9" / "item-info.plist", false},
        {"a folder", container / "c_A" / "i_2" / "item-info.plist", false},
        {"a link", container / "c_A" / "i_3.plist", false},
        // Refused without waiting on a writer.
        {"a pipe", container / "c_A" / "pipe", false},
        {"the rename fails", regular, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same old content.
        const auto target = write(store / "c_A" / "i_1" / "item-info.plist", "old content");
        // Set only after the old content is written, because write() goes through NSFileManager
        // too. It is in force for each case, so a single name left in the folder also shows that
        // the unusable sources were turned away before a finished temporary file existed.
        NSFileManager::setFaultBeforeRename([&](const fs::path& path) { return path == target ? EIO : 0; });
        StoreCopyPass pass;
        EXPECT_FALSE(pass.copy(c.source, target));
        NSFileManager::setFaultBeforeRename(nullptr);
        EXPECT_EQ(read(target), "old content");
        // Only the fault, which stands for a crash, leaves its finished
        // temporary file, as a crash would.
        EXPECT_EQ(namesIn(target.parent_path()).size(), c.renameFails ? 2u : 1u);
        // A refused copy must not leave its folder waiting for a sync.
        EXPECT_TRUE(pass.empty());
        // Clears away the temporary file a failed rename leaves, which would upset a later count
        // of names.
        fs::remove_all(store / "c_A");
    }
}

TEST_F(StoreCopyPassTest, AFinishThatCannotSyncSaysSoAndStartsAnEmptyPass) {
    const auto source = write(container / "c_A" / "i_1" / "item-info.plist", "new item");
    StoreCopyPass pass;
    ASSERT_TRUE(pass.copy(source, store / "c_A" / "i_1" / "item-info.plist"));
    failSyncs = true;
    EXPECT_FALSE(pass.finish());
    // The pass is emptied even though the sync failed, so the false result is the only sign of it.
    EXPECT_TRUE(pass.empty());
    failSyncs = false;
    // The failed attempt was recorded as well, so it is cleared before checking that the second
    // finish has no folder left to sync.
    synced.clear();
    EXPECT_TRUE(pass.finish());
    EXPECT_TRUE(syncedFolders().empty());
}

}  // namespace
}  // namespace kestrin::test
