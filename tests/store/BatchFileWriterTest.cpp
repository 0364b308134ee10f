// Units of files written by worker threads into one batch of atomic writes:
// nothing reaches its name before the batch's commit, and a unit that fails
// leaves every one of its targets as it was while the others go on.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "store/BatchFileWriter.h"
#include "tests/support/TestDevice.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

using platform::NSFileManager;
using platform::toBytes;

class BatchFileWriterTest : public TestDevice {
protected:
    // The units are numbered 0 to 5, so a failing set of {0, kUnits - 1} means units 0 and 5, the
    // two ends of the run.
    static constexpr std::size_t kUnits = 6;

    // Unit 2 with file 'a' gives "u2-a", directly under the test device's root.
    fs::path target(std::size_t unit, char file) const { return root() / ("u" + std::to_string(unit) + "-" + file); }

    // Collects whatever still has the temporary name of an atomic write. After a commit the list
    // must be empty, for the failed units as well.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root()))
            if (NSFileManager::isAtomicWriteLeftoverName(entry.path().filename().string()))
                found.push_back(entry.path().string());
        return found;
    }
};

TEST_F(BatchFileWriterTest, UnitsReachTheirNamesAtCommitAndAFailedUnitLeavesItsFilesOld) {
    struct Case {
        const char* what;
        std::size_t threads;
        // Such a unit has already written its 'a' file when it reports the failure for 'b'. This
        // is the case that shows whether a finished file is held back together with its unit.
        std::set<std::size_t> failing;  // these units fail after their first file
        bool together = false;          // handed over in one submit, not one by one
    };
    const Case cases[] = {
        {"one worker, every unit written", 1, {}},
        {"several workers, every unit written", 4, {}},
        {"one worker, a unit fails", 1, {2}},
        {"several workers, the first and the last unit fail", 4, {0, kUnits - 1}},
        {"one worker, units handed over together, a unit fails", 1, {3}, true},
        {"several workers, units handed over together", 4, {}, true},
        {"several workers, units handed over together, the first and the last unit fail", 4, {0, kUnits - 1},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts again from "old", written before the batch exists and so in place at
        // once. Otherwise the "new" of the previous case would hide a missing write.
        for (std::size_t unit = 0; unit < kUnits; ++unit)
            for (char file : {'a', 'b'})
                ASSERT_TRUE(NSFileManager::writeAtomically(target(unit, file), toBytes("old")));

        std::map<std::size_t, platform::Error> failed;
        platform::AtomicWriteBatch batch;
        {
            // The writer refers to the batch, so the batch is declared outside this block and
            // outlives it; the commit comes after the writer is gone.
            BatchFileWriter writer(batch, c.threads);
            std::vector<std::pair<std::size_t, BatchFileWriter::Write>> together;
            for (std::size_t unit = 0; unit < kUnits; ++unit) {
                const bool fails = c.failing.count(unit) > 0;
                // The unit number and the flag are captured by value because a worker may run the
                // closure after the loop has moved on to the next unit.
                BatchFileWriter::Write write = [this, unit, fails](platform::Error* error) {
                    if (!NSFileManager::writeAtomically(target(unit, 'a'), toBytes("new"),
                                                        NSFileManager::Protection::Complete, error))
                        return false;
                    // Nothing is attempted for 'b'; the error alone marks the unit as failed, and
                    // its EIO is what finish must hand back.
                    if (fails) return platform::fail(error, NSFileManager::posixError(EIO, target(unit, 'b')));
                    return NSFileManager::writeAtomically(target(unit, 'b'), toBytes("new"),
                                                          NSFileManager::Protection::Complete, error);
                };
                if (c.together)
                    together.emplace_back(unit, std::move(write));
                else
                    writer.submit(unit, std::move(write));
            }
            if (c.together) writer.submit(std::move(together));
            failed = writer.finish();
        }
        // Written, yet nothing is in place before the commit.
        for (std::size_t unit = 0; unit < kUnits; ++unit)
            EXPECT_EQ(NSFileManager::contentsAtPath(target(unit, 'a')), toBytes("old")) << unit;
        std::set<std::size_t> failedUnits;
        for (const auto& [unit, error] : failed) {
            failedUnits.insert(unit);
            EXPECT_EQ(error.code, EIO);
        }
        // Comparing whole sets catches both a failure that was lost and a unit reported without
        // cause.
        EXPECT_EQ(failedUnits, c.failing);

        // The failures go into the commit, which leaves those units out and still succeeds. With
        // unit 2 failing, u2-a and u2-b stay "old" and the other ten files become "new".
        ASSERT_TRUE(batch.commit(failed));
        for (std::size_t unit = 0; unit < kUnits; ++unit)
            for (char file : {'a', 'b'})
                EXPECT_EQ(NSFileManager::contentsAtPath(target(unit, file)),
                          toBytes(c.failing.count(unit) ? "old" : "new"))
                    << unit << file;
        EXPECT_TRUE(leftovers().empty());
    }
}

// The writer can be finished more than once: each finish answers the
// failures of the units submitted since the one before.
TEST_F(BatchFileWriterTest, EachFinishAnswersOnlyTheUnitsSinceThePreviousOne) {
    platform::AtomicWriteBatch batch;
    BatchFileWriter writer(batch, 2);
    writer.submit(0, [](platform::Error* error) { return platform::fail(error, NSFileManager::posixError(EIO, "x")); });
    // This answer uses up the failure of unit 0, so it must not come back from the next finish.
    EXPECT_EQ(writer.finish().count(0), 1u);
    writer.submit(1, [this](platform::Error* error) {
        return NSFileManager::writeAtomically(target(1, 'a'), toBytes("new"), NSFileManager::Protection::Complete,
                                              error);
    });
    EXPECT_TRUE(writer.finish().empty());
    std::map<std::size_t, platform::Error> failed;
    // The map is empty here, and unit 0 needs no exclusion because it wrote nothing. The writer is
    // still alive at this commit, so having finished is enough.
    ASSERT_TRUE(batch.commit(failed));
    EXPECT_EQ(NSFileManager::contentsAtPath(target(1, 'a')), toBytes("new"));
}

}  // namespace
}  // namespace kestrin::test
