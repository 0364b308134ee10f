/*
 * Checks how a flattened name is split into folder and file, and how a batch of tasks runs in
 * order with progress, a stop at the first failure and one final result. The run helper turns the
 * asynchronous batch into a plain return value by waiting for its completion.
 */
#include "backup/BackupTaskRunner.h"

#include <gtest/gtest.h>

#include "store/ErrorManagement.h"
#include "tests/backup/BackupFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

using BackupTaskRunnerTest = BackupTest;

TEST_F(BackupTaskRunnerTest, FlattenedNamesSplitIntoExactlyTwoPlainParts) {
    struct Case {
        std::string name;
        std::optional<std::pair<std::string, std::string>> parts;
    };
    // A name splits at a single tilde with a usable part on both sides. Empty parts, dot and
    // dot-dot, a backslash and a NUL byte are refused. The last case gives its length of 5,
    // because a plain literal would end at the NUL and become the valid "F~a".
    const std::vector<Case> cases{
        {"F~N", std::pair<std::string, std::string>{"F", "N"}},
        {"contextKeys~DEVICE.plist", std::pair<std::string, std::string>{"contextKeys", "DEVICE.plist"}},
        {"plain", std::nullopt},
        {"a~b~c", std::nullopt},
        {"~N", std::nullopt},
        {"F~", std::nullopt},
        {".~N", std::nullopt},
        {"..~N", std::nullopt},
        {"F~..", std::nullopt},
        {"F~.", std::nullopt},
        {"a\\b~N", std::nullopt},
        {std::string("F~a\0b", 5), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(BackupTaskRunner::splitFlatName(c.name), c.parts) << c.name;
}

TEST_F(BackupTaskRunnerTest, TheRunnerStopsAtTheFirstFailureAndReportsWhatWasDone) {
    const fs::path folder = root() / "tasks";
    writeFile(folder / "a", "a");
    auto moveTask = [&](const fs::path& from, const fs::path& to) {
        BackupTaskRunner::Task task{BackupTaskRunner::kMoveFile, {}};
        task.userInfo.filePath = from;
        task.userInfo.toPath = to;
        return task;
    };
    struct Run {
        bool done = false;
        bool ok = false;
        std::vector<double> progress;
    };
    auto run = [](std::vector<BackupTaskRunner::Task> tasks) {
        Run outcome;
        BackupTaskRunner::executeBatchTask(
            std::move(tasks), [] { return false; }, [&](double f) { outcome.progress.push_back(f); },
            [&](bool ok) {
                outcome.done = true;
                outcome.ok = ok;
            });
        // The callbacks write into a local of this lambda, so the run must be over and the main
        // queue empty before it returns.
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        drainMainQueue();
        return outcome;
    };

    ErrorManagement::clearRecordedReports();
    // The second move has nothing to move: the run stops there, the third never runs.
    auto outcome = run({moveTask(folder / "a", folder / "sub" / "b"), moveTask(folder / "missing", folder / "c"),
                        moveTask(folder / "sub" / "b", folder / "d")});
    EXPECT_FALSE(outcome.ok);
    // 0 is reported at the start and 1/3 after the first of three tasks; the failed second task
    // adds nothing.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0, 1.0 / 3}));
    // The finished first move is not undone, and the third, which would have taken this file away
    // to "d", did not run.
    EXPECT_EQ(readFile(folder / "sub" / "b"), "a");
    ASSERT_FALSE(ErrorManagement::recordedReports().empty());
    EXPECT_EQ(ErrorManagement::recordedReports().back().context, BackupTaskRunner::kMoveFailure);

    // An operation nobody knows fails the run; none at all succeeds.
    outcome = run({BackupTaskRunner::Task{"formatDisk:", {}}});
    EXPECT_FALSE(outcome.ok);
    outcome = run({});
    EXPECT_TRUE(outcome.ok);
    // With no tasks the starting 0 is the sole progress value, and no 1.0 follows.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0}));
}

}  // namespace
}  // namespace kestrin::test
