/*
 * Checks renames that take effect at once while the syncing of their folders waits for finish().
 * Files are staged beside their targets and renamed, some of them into an injected error, and
 * finish() is then called twice. A second test deletes the folder between rename and finish(),
 * which has to report it.
 */
#include "platform/foundation/DeferredFolderSync.h"

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

using platform::DeferredFolderSync;
using platform::NSFileManager;
using platform::toBytes;

namespace fs = std::filesystem;

namespace {

class DeferredFolderSyncTest : public kestrin::test::TestDevice {
protected:
    void TearDown() override {
        // The hook is set through a static call and outlives the test object. Clearing it here
        // also covers a test that an ASSERT ended early.
        NSFileManager::setFaultBeforeRename(nullptr);
        TestDevice::TearDown();
    }
};

TEST_F(DeferredFolderSyncTest, RenamesAtOnceAndMeetsTheFaultHookForEachTarget) {
    struct Case {
        const char* name;
        bool hadTarget;
        bool faulted;
    };
    const Case cases[] = {{"new", false, false}, {"replaced", true, false}, {"refused", true, true},
                          {"refused-new", false, true}};
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(root() / "a"));
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(root() / "b"));
    // Refused targets live in "b" and the others in "a", so no rename into "b" succeeds.
    auto targetOf = [&](const Case& c) { return root() / (c.faulted ? "b" : "a") / c.name; };
    auto stagedOf = [&](const Case& c) { return fs::path(targetOf(c).string() + ".staged"); };
    for (const auto& c : cases) {
        if (c.hadTarget) {
            ASSERT_TRUE(NSFileManager::writeAtomically(targetOf(c), toBytes("old")));
        }
        ASSERT_TRUE(NSFileManager::writeAtomically(stagedOf(c), toBytes("new")));
    }
    // Set only after the files are staged, so the setup cannot run into it. Zero lets a rename go
    // ahead; EIO is the code the caller must find in its error.
    NSFileManager::setFaultBeforeRename(
        [](const fs::path& target) { return target.filename().string().starts_with("refused") ? EIO : 0; });
    DeferredFolderSync renames;
    for (const auto& c : cases) {
        const fs::path target = targetOf(c);
        const fs::path staged = stagedOf(c);
        platform::Error error;
        EXPECT_EQ(renames.renameIntoPlace(staged, target, &error), !c.faulted) << c.name;
        // The rename happened (or not) at once, before any folder sync.
        if (c.faulted) {
            EXPECT_EQ(error.code, EIO) << c.name;
            EXPECT_TRUE(fs::exists(staged)) << c.name << ": the caller keeps its temporary item";
            if (c.hadTarget) {
                EXPECT_EQ(NSFileManager::contentsAtPath(target), toBytes("old")) << c.name;
            } else {
                EXPECT_FALSE(fs::exists(target)) << c.name;
            }
        } else {
            EXPECT_EQ(NSFileManager::contentsAtPath(target), toBytes("new")) << c.name;
            EXPECT_FALSE(fs::exists(staged)) << c.name;
        }
    }
    // Refused renames were already reported one by one and do not make the final sync fail.
    EXPECT_TRUE(renames.finish());
    EXPECT_TRUE(renames.finish()) << "nothing left to sync";
}

TEST_F(DeferredFolderSyncTest, AFolderThatIsGoneFailsTheSync) {
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(root() / "gone"));
    ASSERT_TRUE(NSFileManager::writeAtomically(root() / "gone" / "staged", toBytes("x")));
    DeferredFolderSync renames;
    ASSERT_TRUE(renames.renameIntoPlace(root() / "gone" / "staged", root() / "gone" / "file"));
    // The rename has already succeeded, so finish() is the only place left where the loss of the
    // folder can surface.
    fs::remove_all(root() / "gone");
    EXPECT_FALSE(renames.finish());
}

}  // namespace
