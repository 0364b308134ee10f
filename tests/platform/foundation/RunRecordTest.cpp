/*
 * Plays out sequences of app and extension runs against a record folder and checks when the next
 * start of the app asks for a sweep. A run is a RunRecord: constructing it leaves a record,
 * sweepDone settles what earlier runs left, and endedCleanly closes the run. Runs that die are
 * real child processes, since a record's owner must be gone for the run to count as killed. The
 * folder is the only state the runs share, so a test controls history by what it leaves there.
 */
#include "platform/foundation/RunRecord.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestDevice.h"

using platform::RunRecord;

namespace {

namespace fs = std::filesystem;

// The helpers construct and finish whole runs, so the order in which a test calls them is the
// history the next run finds.
class RunRecordTest : public kestrin::test::TestDevice {
public:
    fs::path folder() const { return root() / "Library" / RunRecord::kFolderName; }

    // A run of the app that sweeps when it is asked to and ends cleanly.
    void cleanAppRun(const std::string& version) {
        RunRecord run(folder(), "kestrin", version);
        if (run.needsSweep()) run.sweepDone();
        EXPECT_TRUE(run.endedCleanly());
    }
    void cleanExtensionRun() {
        // The extension passes an empty version, and a clean run of it must not make the next app
        // start look like a change of version.
        RunRecord run(folder(), "extension", "");
        EXPECT_TRUE(run.endedCleanly());
    }
    // Whether a start of the app sweeps; the start sweeps and ends cleanly.
    bool startSweeps(const std::string& version) {
        RunRecord run(folder(), "kestrin", version);
        const bool sweeps = run.needsSweep();
        if (sweeps) run.sweepDone();
        EXPECT_TRUE(run.endedCleanly());
        return sweeps;
    }
    // A run killed after it was recorded: a child process that never ends cleanly.
    void killedRun(const std::string& process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // _exit skips destructors and keeps the child from going on with the tests. Its status
            // tells the parent whether a record was made: without one, the case would pass or fail
            // for the wrong reason.
            RunRecord run(folder(), process, "1");
            ::_exit(run.ownRecord().empty() ? 1 : 0);
        }
        int status = 0;
        // Waiting also reaps the child, so its process is truly gone before the next run looks at
        // the record.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

TEST_F(RunRecordTest, AStartSweepsOnlyAfterAnUncleanRunOrOnAnotherVersion) {
    struct Case {
        const char* name;
        std::function<void(RunRecordTest&)> earlierRuns;
        const char* version;
        bool sweeps;
    };
    const std::vector<Case> cases = {
        {"first launch", [](RunRecordTest&) {}, "1", true},
        {"clean end", [](RunRecordTest& t) { t.cleanAppRun("1"); }, "1", false},
        {"several clean ends", [](RunRecordTest& t) { t.cleanAppRun("1"); t.cleanAppRun("1"); }, "1", false},
        {"app killed mid-run", [](RunRecordTest& t) { t.cleanAppRun("1"); t.killedRun("kestrin"); }, "1", true},
        {"new version", [](RunRecordTest& t) { t.cleanAppRun("1"); }, "2", true},
        {"extension killed while the app was not running",
         [](RunRecordTest& t) { t.cleanAppRun("1"); t.killedRun("extension"); }, "1", true},
        {"extension ended cleanly", [](RunRecordTest& t) { t.cleanAppRun("1"); t.cleanExtensionRun(); }, "1",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins as a first launch; records left by the case before would change the
        // answer.
        fs::remove_all(folder());
        c.earlierRuns(*this);
        RunRecord run(folder(), "kestrin", c.version);
        EXPECT_EQ(run.needsSweep(), c.sweeps);
        EXPECT_FALSE(run.ownRecord().empty());
        // After a sweep the next start has nothing to look for.
        if (run.needsSweep()) run.sweepDone();
        EXPECT_TRUE(run.endedCleanly());
        // The earlier run is still in scope here, so it is its call to endedCleanly, not its
        // destruction, that lets this start skip the sweep.
        EXPECT_FALSE(startSweeps(c.version));
    }
}

TEST_F(RunRecordTest, ARunStillGoingAtASweepIsLookedAtAgainByTheNextStart) {
    cleanAppRun("1");
    RunRecord extension(folder(), "extension", "");
    {
        RunRecord app(folder(), "kestrin", "1");
        ASSERT_TRUE(app.needsSweep());
        // The app's own record is not in the list, although that run is unfinished too.
        ASSERT_EQ(app.unfinishedRuns(), std::vector<fs::path>{extension.ownRecord()});
        app.sweepDone();
        EXPECT_TRUE(fs::exists(extension.ownRecord())) << "it may still write";
        app.endedCleanly();
    }
    EXPECT_TRUE(startSweeps("1")) << "the extension still runs";
    EXPECT_TRUE(extension.endedCleanly());
    EXPECT_FALSE(startSweeps("1"));
}

TEST_F(RunRecordTest, RecordsAreOwnerOnlyAndUnreadableFoldersAskForASweep) {
    RunRecord run(folder(), "kestrin", "1");
    ASSERT_FALSE(run.ownRecord().empty());
    EXPECT_EQ(fs::status(run.ownRecord()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    run.sweepDone();
    run.endedCleanly();
    // The first call used the record up, so a second one reports that there was nothing left to
    // close.
    EXPECT_FALSE(run.endedCleanly()) << "once";

    // A file in the folder's place: nothing can be told, nor recorded.
    fs::remove_all(folder());
    fs::create_directories(folder().parent_path());
    { std::ofstream(folder()) << "not a folder"; }
    RunRecord blocked(folder(), "kestrin", "1");
    // Not knowing counts as unclean: the start sweeps, and without a record of its own it cannot
    // report a clean end.
    EXPECT_TRUE(blocked.needsSweep());
    EXPECT_TRUE(blocked.ownRecord().empty());
    EXPECT_FALSE(blocked.endedCleanly());
}

TEST_F(RunRecordTest, TheStartTimeOfThisProcessIsKnownAndThatOfAnEndedOneIsNot) {
    EXPECT_TRUE(RunRecord::processStartTicks(::getpid()).has_value());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    // A child that has ended but is not yet waited for keeps its entry in the process table, so it
    // is reaped before the question is put.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(RunRecord::processStartTicks(child).has_value());
}

}  // namespace
