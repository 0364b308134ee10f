/*
 * Checks when a start sweeps the device folder, judged by the run records that earlier runs left.
 * Each case first plays its earlier runs, then the test plants a half-written file and loosely
 * permitted documents, and starts the app with a fresh record. Whether the planted things are
 * cleaned up shows whether the sweep ran. Runs of the app and of the extension share one records
 * folder, and the order of steps matters because a record is judged against what is already there.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/RunRecord.h"
#include "shell/AppStartup.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

fs::path runs() { return platform::DeviceFolder::library() / platform::RunRecord::kFolderName; }

// A sweep that is due is marked done first, without sweeping anything; the run can then end
// cleanly and leave no reason for the next start to sweep.
void cleanAppRun(const char* version) {
    platform::RunRecord run(runs(), "kestrin", version);
    if (run.needsSweep()) run.sweepDone();
    EXPECT_TRUE(run.endedCleanly());
}

void cleanExtensionRun() { EXPECT_TRUE(platform::RunRecord(runs(), "extension", "").endedCleanly()); }

// A run of `process` killed before its end: a child process that never ends cleanly.
void killedRun(const char* process) {
    // A real child process is needed: _exit() ends it without running destructors, so the record
    // stays as a killed run leaves it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The exit status tells the parent whether a record was made at all: 0 if so, 1 if not.
        platform::RunRecord run(runs(), process, "1");
        ::_exit(run.ownRecord().empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// lstat() looks at the entry itself and not at a link's target; the mask keeps the nine permission
// bits.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// The version is that of the start under test, not of the earlier runs; swept is the expected
// outcome.
struct EarlierRuns {
    const char* name;
    std::function<void()> runs;
    const char* version;
    bool swept;
};

class AppStartupRunRecordTest : public StoreRegistryTest, public ::testing::WithParamInterface<EarlierRuns> {};

TEST_P(AppStartupRunRecordTest, TheDeviceFolderIsSweptOnlyWhenAnEarlierRunMayHaveLeftSomething) {
    const auto& earlier = GetParam();
    earlier.runs();
    // What an interrupted write and an earlier version would have left.
    const fs::path item = platform::DeviceFolder::library() / EncFileManagement::kPrivateDocumentsName / "UserContext" /
                          "FileContextLocal" / "ITEM-1";
    const fs::path leftover = item / "document.tmp-0123456789ab";
    writeFile(leftover, "half written");
    const fs::path loose = platform::DeviceFolder::documents() / "earlier";
    writeFile(loose / "notes.txt", "left by an earlier version");
    fs::permissions(loose, fs::perms(0755));
    fs::permissions(loose / "notes.txt", fs::perms(0644));

    // Made only after the earlier runs, so that it finds their records.
    platform::RunRecord run(runs(), "kestrin", earlier.version);
    AppStartup::startKestrinComponents(&run);

    // The leftover and the modes go together: a swept start removes the file and tightens 0755 to
    // 0700 and 0644 to 0600, any other start touches neither.
    EXPECT_EQ(fs::exists(leftover), !earlier.swept);
    EXPECT_EQ(modeOf(loose), earlier.swept ? 0700u : 0755u);
    EXPECT_EQ(modeOf(loose / "notes.txt"), earlier.swept ? 0600u : 0644u);
    EXPECT_TRUE(ContextManagement::sharedInstance()->availableDefaultContext());
    // A swept start leaves nothing for the next one to look for.
    EXPECT_TRUE(run.endedCleanly());
    // A further record of the same version stands for the next launch.
    EXPECT_FALSE(platform::RunRecord(runs(), "kestrin", earlier.version).needsSweep());
}

// Each case that sweeps differs from a clean one in a single point. KilledMidRun keeps version 1,
// so only the killed run can be the cause; NewVersion ends cleanly as 1 and starts as 2.
INSTANTIATE_TEST_SUITE_P(
    Starts, AppStartupRunRecordTest,
    ::testing::Values(
        EarlierRuns{"FirstLaunch", [] {}, "1", true},
        EarlierRuns{"CleanEnd", [] { cleanAppRun("1"); }, "1", false},
        EarlierRuns{"KilledMidRun", [] { cleanAppRun("1"); killedRun("kestrin"); }, "1", true},
        EarlierRuns{"NewVersion", [] { cleanAppRun("1"); }, "2", true},
        EarlierRuns{"ExtensionKilled", [] { cleanAppRun("1"); killedRun("extension"); }, "1", true},
        EarlierRuns{"ExtensionEndedCleanly", [] { cleanAppRun("1"); cleanExtensionRun(); }, "1",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin::test
