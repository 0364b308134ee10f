/*
 * Runs a tree watcher on a scratch folder and checks when its callback fires and which paths it
 * hands out. The fixture's watcher only counts calls; two tests put a second one on the same
 * folder that also keeps changes, read through takeChanges(). The first take yields no value and
 * later takes name paths relative to the watched folder, so those tests take once before they
 * change anything. The tests poll the atomic counters or the taken paths with settleUntil.
 */
#include "platform/ubiquity/UbiquityTreeWatcher.h"

#include <atomic>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class UbiquityTreeWatcherTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        folder = root() / "watched";
        fs::create_directories(folder / "existing");
        watcher = platform::UbiquityTreeWatcher::watch(folder, [this] { ++calls; });
        ASSERT_TRUE(watcher);
    }
    void TearDown() override {
        // The callback increments a member through `this`, so the watcher goes before the rest of
        // the fixture is taken down.
        watcher.reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    void write(const fs::path& path) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, platform::Bytes{1, 2, 3}));
    }

    fs::path folder;
    std::atomic<int> calls{0};
    std::unique_ptr<platform::UbiquityTreeWatcher> watcher;
};

TEST_F(UbiquityTreeWatcherTest, ABurstOfChangesAnywhereBelowIsReportedAsOneOrAFewCalls) {
    // With 400 files the bound below is 400 / 4 = 100 calls.
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i) write(folder / "existing" / ("f" + std::to_string(i)));
    ASSERT_TRUE(settleUntil([this] { return calls.load() > 0; }));
    // Coalesced: however long the burst took, far fewer calls than changes.
    EXPECT_LT(calls.load(), kFiles / 4);
}

TEST_F(UbiquityTreeWatcherTest, FoldersMadeLaterAreWatched) {
    // Neither `new` nor `deeper` exists when the watcher starts; write() makes both.
    write(folder / "new" / "deeper" / "file");
    ASSERT_TRUE(settleUntil([this] { return calls.load() > 0; }));
    const int before = calls.load();
    write(folder / "new" / "deeper" / "second");
    EXPECT_TRUE(settleUntil([&] { return calls.load() > before; }));
}

TEST_F(UbiquityTreeWatcherTest, AWatcherThatKeepsChangesNamesThePathsThatChanged) {
    std::atomic<int> kept{0};
    auto keeping = platform::UbiquityTreeWatcher::watch(folder, [&kept] { ++kept; }, 0.05, nullptr, true);
    ASSERT_TRUE(keeping);
    // Before the first take it cannot say what changed before it watched.
    EXPECT_FALSE(keeping->takeChanges().has_value());
    EXPECT_FALSE(watcher->takeChanges().has_value());

    std::set<std::string> seen;
    // Gathers the paths of successive takes in `seen`, so a path handed out by an earlier take
    // still counts. A take without a value is noted as `<everything>`, which the end of the test
    // requires never to have happened.
    const auto waitFor = [&](const std::string& path) {
        return settleUntil([&] {
            if (auto changes = keeping->takeChanges()) seen.insert(changes->begin(), changes->end());
            else seen.insert("<everything>");
            return seen.count(path) > 0;
        });
    };
    write(folder / "existing" / "file");
    EXPECT_TRUE(waitFor("existing/file"));
    write(folder / "new" / "deeper" / "file");
    // For a folder made after the start, only the folder's own name is awaited, not the file
    // inside it.
    EXPECT_TRUE(waitFor("new"));
    fs::rename(folder / "new", folder / "renamed");
    EXPECT_TRUE(waitFor("renamed"));
    EXPECT_TRUE(seen.count("new") > 0);
    write(folder / "renamed" / "deeper" / "second");
    EXPECT_TRUE(waitFor("renamed/deeper/second"));
    EXPECT_EQ(seen.count("<everything>"), 0u);
    // A watcher made without keeping changes never names them.
    EXPECT_FALSE(watcher->takeChanges().has_value());
}

TEST_F(UbiquityTreeWatcherTest, PastTheKeptPathLimitEverythingCountsAsChanged) {
    std::atomic<int> kept{0};
    auto keeping = platform::UbiquityTreeWatcher::watch(folder, [&kept] { ++kept; }, 2.0, nullptr, true);
    ASSERT_TRUE(keeping);
    ASSERT_FALSE(keeping->takeChanges().has_value());
    // A long quiet time: the whole burst comes as one call.
    for (size_t i = 0; i <= platform::UbiquityTreeWatcher::kMaxKeptChanges; ++i) {
        // The loop runs from 0 through the limit, so it writes one distinct path more than the
        // watcher keeps.
        const auto path = folder / "existing" / ("f" + std::to_string(i));
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, platform::Bytes{1}));
    }
    ASSERT_TRUE(settleUntil([&kept] { return kept.load() > 0; }, 120));
    // The first take is already done, so no value here means that too much changed to name.
    EXPECT_FALSE(keeping->takeChanges().has_value());
    // After the take it names paths again.
    write(folder / "existing" / "after");
    std::set<std::string> seen;
    EXPECT_TRUE(settleUntil([&] {
        if (auto changes = keeping->takeChanges()) seen.insert(changes->begin(), changes->end());
        return seen.count("existing/after") > 0;
    }));
}

}  // namespace
}  // namespace kestrin::test
