/*
 * Exercises a batch that holds back the renames of atomic file writes while it is open and carries
 * them out group by group at commit. A batch becomes the current one when constructed, and
 * ordinary NSFileManager::writeAtomically calls then join it under the group last set. Commit
 * reports failures per group in a map and can hand over the replaced contents, which the caller
 * later puts back or drops. Tests provoke failures with a hook called before a rename, with a
 * refused group scope, or with a target that cannot be kept. They then compare contents and scan
 * for temporary files.
 */
#include "platform/foundation/AtomicWriteBatch.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

using platform::AtomicWriteBatch;
using platform::Bytes;
using platform::NSFileManager;
using platform::toBytes;

namespace fs = std::filesystem;

namespace {

class AtomicWriteBatchTest : public kestrin::test::TestDevice {
protected:
    void TearDown() override {
        // The hook is static and would outlive the test. Clearing it here also covers tests that
        // end early on a failed ASSERT and the one that never clears it itself.
        NSFileManager::setFaultBeforeRename(nullptr);
        TestDevice::TearDown();
    }

    // Names in a folder and below it that are temporary files of a write.
    static std::vector<std::string> leftovers(const fs::path& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (NSFileManager::isAtomicWriteLeftoverName(entry.path().filename().string()))
                found.push_back(entry.path().string());
        return found;
    }

    // Three groups of two files each, "g<group>-<n>", written over "old".
    std::vector<fs::path> writeGroups(AtomicWriteBatch& batch) {
        std::vector<fs::path> paths;
        for (std::size_t group = 0; group < 3; ++group) {
            // Applies to the writes that follow, so it has to come before the group's files.
            batch.setGroup(group);
            for (int n = 0; n < 2; ++n) {
                const auto path = root() / ("g" + std::to_string(group) + "-" + std::to_string(n));
                paths.push_back(path);
                // Inside a batch, success here means only that the new content is staged; the
                // target is still untouched.
                EXPECT_TRUE(NSFileManager::writeAtomically(path, toBytes("new " + path.filename().string())));
            }
        }
        return paths;
    }

    // Call this before opening a batch, or the "old" files would be held back with the new ones. A
    // failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
    void writeOld(const std::vector<std::string>& names) {
        for (const auto& name : names) ASSERT_TRUE(NSFileManager::writeAtomically(root() / name, toBytes("old")));
    }
};

TEST_F(AtomicWriteBatchTest, WritesReachTheirNamesOnlyAtCommitAndWritesAreImmediateAfterwards) {
    // Only two of the six targets exist beforehand, so the commit both replaces files and creates
    // new ones.
    writeOld({"g0-0", "g1-1"});
    std::map<std::size_t, platform::Error> failed;
    {
        AtomicWriteBatch batch;
        EXPECT_EQ(AtomicWriteBatch::current(), &batch);
        const auto paths = writeGroups(batch);
        // Counts files, not groups: 3 groups of 2 make 6.
        EXPECT_EQ(batch.pending(), paths.size());
        // Before the commit the old content stays and new files do not exist.
        EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g0-0"), toBytes("old"));
        EXPECT_FALSE(fs::exists(root() / "g2-0"));
        ASSERT_TRUE(batch.commit(failed));
        // Commit, not destruction, ends the batch's hold on writes. The object is still alive when
        // "after" is written below, and that write takes effect at once.
        EXPECT_EQ(AtomicWriteBatch::current(), nullptr);
        for (const auto& path : paths)
            EXPECT_EQ(NSFileManager::contentsAtPath(path), toBytes("new " + path.filename().string()));
        ASSERT_TRUE(NSFileManager::writeAtomically(root() / "after", toBytes("now")));
        EXPECT_EQ(NSFileManager::contentsAtPath(root() / "after"), toBytes("now"));
    }
    EXPECT_TRUE(failed.empty());
    EXPECT_TRUE(leftovers(root()).empty());
}

TEST_F(AtomicWriteBatchTest, ABatchDroppedOrAbandonedLeavesTheOldContentAndNoTemporaryFile) {
    writeOld({"g0-0", "g1-0"});
    {
        // This batch leaves its scope without a commit, so its destructor has to remove the six
        // staged files.
        AtomicWriteBatch batch;
        writeGroups(batch);
    }
    EXPECT_EQ(AtomicWriteBatch::current(), nullptr);
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g0-0"), toBytes("old"));
    EXPECT_FALSE(fs::exists(root() / "g2-1"));
    EXPECT_TRUE(leftovers(root()).empty());

    AtomicWriteBatch batch;
    writeGroups(batch);
    // Comes after the writes, so the group's staged files already exist and have to be cleaned up
    // although they are never renamed.
    batch.abandonGroup(1);
    std::map<std::size_t, platform::Error> failed;
    ASSERT_TRUE(batch.commit(failed));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-0"), toBytes("old")) << "an abandoned group is not renamed";
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g0-0"), toBytes("new g0-0"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g2-1"), toBytes("new g2-1"));
    EXPECT_TRUE(leftovers(root()).empty());
}

TEST_F(AtomicWriteBatchTest, AFailedRenameFailsItsGroupOnlyAndEveryFileIsWholeOldOrWholeNew) {
    // The fault stops the second file of group 1 (its first is already in
    // place), or every rename from there on, as a crash would.
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "every rename from the fault on" : "one rename");
        // Has to run before the hook is set, since "g1-1" is among these names. In the second
        // round it also resets what the first one left.
        writeOld({"g0-0", "g0-1", "g1-0", "g1-1", "g2-0", "g2-1"});
        bool reached = false;
        NSFileManager::setFaultBeforeRename([&reached, crash](const fs::path& target) {
            // Latches once "g1-1" comes by. In the crash round that and each later rename get EIO;
            // in the other round only "g1-1" does. Returning 0 lets a rename go ahead.
            reached = reached || target.filename() == "g1-1";
            return (crash ? reached : target.filename() == "g1-1") ? EIO : 0;
        });
        // Declared inside the loop so that each round starts empty: a group already listed here
        // counts as failed before the commit begins.
        std::map<std::size_t, platform::Error> failed;
        AtomicWriteBatch batch;
        writeGroups(batch);
        // Commit returns true even though groups fail; the failures show up only in the map.
        ASSERT_TRUE(batch.commit(failed));
        // The hook refers to a local of this round, so it must be gone before the round ends.
        NSFileManager::setFaultBeforeRename(nullptr);

        EXPECT_EQ(failed.count(0), 0u);
        ASSERT_EQ(failed.count(1), 1u);
        EXPECT_EQ(failed.at(1).code, EIO);
        // Groups are put in place in order: group 0 is finished before the fault, while group 2
        // comes after it and fails only in the crash round.
        EXPECT_EQ(failed.count(2), crash ? 1u : 0u);
        for (const char* name : {"g0-0", "g0-1", "g1-0", "g1-1", "g2-0", "g2-1"}) {
            const auto content = NSFileManager::contentsAtPath(root() / name);
            EXPECT_TRUE(content == toBytes("old") || content == toBytes(std::string("new ") + name)) << name;
        }
        EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g0-1"), toBytes("new g0-1"));
        EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-1"), toBytes("old"));
        // The group's first file, renamed before the fault, is taken back.
        EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-0"), toBytes("old"));
        EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g2-0"), crash ? toBytes("old") : toBytes("new g2-0"));
        EXPECT_TRUE(leftovers(root()).empty());
    }
}

TEST_F(AtomicWriteBatchTest, KeptPreviousContentsGoBackOrGoAwayAsTheCallerDecides) {
    // Groups 0 and 1 replace "old" files, group 2 writes new ones; a later
    // step (a store save, say) fails for group 1 only.
    writeOld({"g0-0", "g0-1", "g1-0", "g1-1"});
    std::map<std::size_t, platform::Error> failed;
    AtomicWriteBatch::KeptPrevious kept;
    std::vector<fs::path> paths;
    {
        AtomicWriteBatch batch;
        paths = writeGroups(batch);
        // Passing kept makes commit hand over the replaced contents instead of discarding them.
        // From then on the caller has to end each group with putBack or dropPrevious.
        ASSERT_TRUE(batch.commit(failed, nullptr, &kept));
    }
    EXPECT_TRUE(failed.empty());
    // Group 2 has an entry although it replaced nothing; putBack needs it to know which new files
    // to remove.
    ASSERT_EQ(kept.size(), 3u);
    for (const auto& path : paths)
        EXPECT_EQ(NSFileManager::contentsAtPath(path), toBytes("new " + path.filename().string()));
    // Two files each in groups 0 and 1 make 4. The kept contents carry temporary names, so they
    // count as leftovers until the caller decides.
    EXPECT_EQ(leftovers(root()).size(), 4u) << "one previous content per replaced file";
    AtomicWriteBatch::putBack(kept[1]);
    AtomicWriteBatch::putBack(kept[2]);
    AtomicWriteBatch::dropPrevious(kept[0]);
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g0-0"), toBytes("new g0-0"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-0"), toBytes("old"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-1"), toBytes("old"));
    EXPECT_FALSE(fs::exists(root() / "g2-0")) << "a file that was new goes";
    EXPECT_TRUE(leftovers(root()).empty());
}

TEST_F(AtomicWriteBatchTest, ADurableItemIsOnlyRenamed) {
    // A file its writer already synced joins the batch's renames and
    // arrives with the others, all or nothing per group.
    const fs::path staged = root() / "staged";
    // Written while no batch is open, so the file is in place at once and can be handed over by
    // path.
    ASSERT_TRUE(NSFileManager::writeAtomically(staged, toBytes("synced")));
    writeOld({"target"});
    // Failing group 1 shows that the deferred item does not suffer from another group's fault. The
    // lambda captures nothing, so it can stay set until TearDown.
    NSFileManager::setFaultBeforeRename([](const fs::path& target) { return target.filename() == "g1-1" ? EIO : 0; });
    std::map<std::size_t, platform::Error> failed;
    {
        AtomicWriteBatch batch;
        // A number that writeGroups does not use, which keeps the item in a group of its own. It
        // must be set before defer, because writeGroups then moves on to groups 0 to 2.
        batch.setGroup(7);
        // The last argument marks the file as already synced. The staged file itself is moved to
        // the target, so its old name is gone after the commit.
        batch.defer(staged, root() / "target", true);
        writeGroups(batch);
        ASSERT_TRUE(batch.commit(failed));
    }
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "target"), toBytes("synced"));
    EXPECT_FALSE(fs::exists(staged));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed.count(1));
    EXPECT_FALSE(fs::exists(root() / "g1-0")) << "its group is all or nothing";
    EXPECT_TRUE(leftovers(root()).empty());
}

TEST_F(AtomicWriteBatchTest, AGroupsRenamesRunInsideItsScopeOrNotAtAll) {
    // The scope of group 1 cannot be entered (a lock that is refused): that
    // group stays old and the others arrive, each inside its own scope.
    writeOld({"g0-0", "g1-0", "g1-1"});
    std::map<std::size_t, platform::Error> failed;
    std::vector<std::size_t> entered;
    std::map<std::size_t, bool> doneInside;
    {
        AtomicWriteBatch batch;
        // The batch passes the group's renames as a function, and the scope decides whether to
        // call it. Refusing means filling in the error and returning without the call; that error
        // then appears in failed under the group.
        batch.setGroupScope([&](std::size_t group, const std::function<void()>& renames, platform::Error* error) {
            if (group == 1) return platform::fail(error, NSFileManager::posixError(EACCES, root()));
            entered.push_back(group);
            renames();
            // The group's files are in place before its scope closes.
            const std::string last = "g" + std::to_string(group) + "-1";
            // Read while the scope is still open: a batch that renamed after the callback returned
            // would record false here.
            doneInside[group] = NSFileManager::contentsAtPath(root() / last) == toBytes("new " + last);
            return true;
        });
        writeGroups(batch);
        ASSERT_TRUE(batch.commit(failed));
    }
    // Comparing vectors also checks that each scope was entered once and in group order.
    EXPECT_EQ(entered, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(doneInside, (std::map<std::size_t, bool>{{0, true}, {2, true}}));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.at(1).code, EACCES);
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g0-0"), toBytes("new g0-0"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-0"), toBytes("old"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-1"), toBytes("old"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g2-1"), toBytes("new g2-1"));
    EXPECT_TRUE(leftovers(root()).empty());
}

TEST_F(AtomicWriteBatchTest, ATargetWhoseContentCannotBeKeptIsNotReplaced) {
    // A folder stands where group 1's second file goes: it cannot be kept
    // for the way back, so the group fails whole and the folder stays.
    writeOld({"g1-0"});
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(root() / "g1-1"));
    // A file inside shows that the folder was left as it was, not removed and made again.
    ASSERT_TRUE(NSFileManager::writeAtomically(root() / "g1-1" / "inside", toBytes("kept")));
    std::map<std::size_t, platform::Error> failed;
    AtomicWriteBatch::KeptPrevious kept;
    {
        AtomicWriteBatch batch;
        writeGroups(batch);
        ASSERT_TRUE(batch.commit(failed, nullptr, &kept));
    }
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed.count(1));
    // A failed group has already been undone by the commit, so there is nothing for the caller to
    // put back or drop.
    EXPECT_EQ(kept.count(1), 0u);
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-0"), toBytes("old"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-1" / "inside"), toBytes("kept"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g2-0"), toBytes("new g2-0"));
    // Kept contents would be found by the leftover scan, so they have to be dropped first.
    for (auto& [group, replaced] : kept) AtomicWriteBatch::dropPrevious(replaced);
    EXPECT_TRUE(leftovers(root()).empty());
}

TEST_F(AtomicWriteBatchTest, ManyFilesAreSyncedTogetherAndAllArrive) {
    // Above the one-thread limit a few threads share the syncs.
    std::map<std::size_t, platform::Error> failed;
    AtomicWriteBatch batch;
    for (std::size_t i = 0; i < 100; ++i) {
        // One group per file, so a failure would name the single item it belongs to.
        batch.setGroup(i);
        const auto folder = root() / ("i_" + std::to_string(i));
        ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder));
        ASSERT_TRUE(NSFileManager::writeAtomically(folder / "item-info.plist", toBytes(std::to_string(i))));
    }
    ASSERT_TRUE(batch.commit(failed));
    EXPECT_TRUE(failed.empty());
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(NSFileManager::contentsAtPath(root() / ("i_" + std::to_string(i)) / "item-info.plist"),
                  toBytes(std::to_string(i)));
}

TEST_F(AtomicWriteBatchTest, ItemsSyncedWhileOpenArriveAsOthersAndNothingIsLeftBehind) {
    writeOld({"g0-0", "g1-0"});
    {
        // Dropped while its helpers may still be syncing.
        AtomicWriteBatch batch;
        // Set before the writes so that syncing can start while files are still being added. The
        // destructor then has to cope with helpers that are still at work on files it removes.
        batch.syncWhileOpen(4);
        writeGroups(batch);
    }
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g0-0"), toBytes("old"));
    EXPECT_FALSE(fs::exists(root() / "g2-1"));
    EXPECT_TRUE(leftovers(root()).empty());

    AtomicWriteBatch batch;
    batch.syncWhileOpen(4);
    writeGroups(batch);
    // The group's files may already be synced by now; being synced must not lead to a rename.
    batch.abandonGroup(1);
    std::map<std::size_t, platform::Error> failed;
    ASSERT_TRUE(batch.commit(failed));
    // Abandoning a group is the caller's choice and is not reported as a failure.
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g1-0"), toBytes("old")) << "an abandoned group is not renamed";
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g0-0"), toBytes("new g0-0"));
    EXPECT_EQ(NSFileManager::contentsAtPath(root() / "g2-1"), toBytes("new g2-1"));
    EXPECT_TRUE(leftovers(root()).empty());
}

}  // namespace

TEST_F(AtomicWriteBatchTest, GroupsPutInPlaceOnSeveralThreadsGiveWhatOneThreadGives) {
    // Many groups of three files over old content: one group listed as
    // failed before the commit, one whose second rename fails, one whose
    // scope is refused. Whatever the number of threads, the same groups
    // fail with the same errors, the same targets are kept for the way back
    // and every file ends with the same content.
    constexpr std::size_t kGroups = 40;
    // Each special group fails in a different way and with a different error code, so a mix-up
    // between groups would show in the map.
    constexpr std::size_t kFailedBefore = 3, kFailingRename = 17, kRefusedScope = 29;
    auto name = [](std::size_t group, int n) { return "g" + std::to_string(group) + "-" + std::to_string(n); };
    // What a run leaves behind, in a form that compares across runs: plain error codes, and file
    // names without their folder because each run uses its own.
    struct Result {
        std::map<std::size_t, int> failed;
        std::map<std::size_t, std::vector<std::string>> kept;
        std::map<std::string, Bytes> contents;
    };
    auto run = [&](std::size_t threads) {
        Result result;
        const fs::path folder = root() / ("threads-" + std::to_string(threads));
        // EXPECT rather than ASSERT, since this lambda returns a value and ASSERT needs a void
        // function.
        EXPECT_TRUE(NSFileManager::createDirectoryAtPath(folder));
        for (std::size_t group = 0; group < kGroups; ++group)
            for (int n = 0; n < 2; ++n) EXPECT_TRUE(NSFileManager::writeAtomically(folder / name(group, n), toBytes("old")));
        // Set only after the old files are written: the hook matches by file name alone, and
        // "g17-1" is one of them.
        NSFileManager::setFaultBeforeRename(
            [&](const fs::path& target) { return target.filename() == name(kFailingRename, 1) ? EIO : 0; });
        // Commit has to leave this group's targets old and keep the ENOSPC already entered for it.
        std::map<std::size_t, platform::Error> failed{{kFailedBefore, NSFileManager::posixError(ENOSPC, folder)}};
        AtomicWriteBatch::KeptPrevious kept;
        {
            AtomicWriteBatch batch;
            batch.renameOnThreads(threads);
            // May be called from several threads at once, so unlike the scope in the earlier test
            // it records nothing in shared variables.
            batch.setGroupScope([&](std::size_t group, const std::function<void()>& renames, platform::Error* error) {
                if (group == kRefusedScope) return platform::fail(error, NSFileManager::posixError(EACCES, folder));
                renames();
                return true;
            });
            for (std::size_t group = 0; group < kGroups; ++group) {
                batch.setGroup(group);
                // Files 0 and 1 replace old content and file 2 is new, so an undone group needs
                // both ways back: restoring and removing.
                for (int n = 0; n < 3; ++n)
                    EXPECT_TRUE(NSFileManager::writeAtomically(folder / name(group, n), toBytes("new " + name(group, n))));
            }
            EXPECT_TRUE(batch.commit(failed, nullptr, &kept));
        }
        NSFileManager::setFaultBeforeRename(nullptr);
        for (const auto& [group, error] : failed) result.failed[group] = error.code;
        for (auto& [group, replaced] : kept) {
            // The names are collected in their stored order, so the comparison between runs also
            // covers the order within a group.
            for (const auto& made : replaced) result.kept[group].push_back(made.target.filename().string());
            AtomicWriteBatch::dropPrevious(replaced);
        }
        for (std::size_t group = 0; group < kGroups; ++group)
            for (int n = 0; n < 3; ++n)
                result.contents[name(group, n)] = NSFileManager::contentsAtPath(folder / name(group, n)).value_or(Bytes());
        EXPECT_TRUE(leftovers(folder).empty());
        return result;
    };
    // The single-thread run is checked against fixed values first; otherwise the comparisons below
    // could pass with runs that are all wrong in the same way.
    const Result one = run(1);
    EXPECT_EQ(one.failed, (std::map<std::size_t, int>{{kFailedBefore, ENOSPC}, {kFailingRename, EIO}, {kRefusedScope, EACCES}}));
    // 40 - 3 = 37: the three failed groups have no entry.
    EXPECT_EQ(one.kept.size(), kGroups - 3);
    EXPECT_EQ(one.contents.at(name(kFailingRename, 0)), toBytes("old"));
    EXPECT_EQ(one.contents.at(name(kFailingRename, 2)), Bytes()) << "a new file of a failed group goes";
    EXPECT_EQ(one.contents.at(name(0, 2)), toBytes("new " + name(0, 2)));
    for (const std::size_t threads : {2u, 4u, 8u}) {
        SCOPED_TRACE(threads);
        const Result several = run(threads);
        EXPECT_EQ(several.failed, one.failed);
        EXPECT_EQ(several.kept, one.kept);
        EXPECT_EQ(several.contents, one.contents);
    }
}
