#include "platform/ubiquity/UbiquityTreeWatcher.h"

#include <atomic>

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
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i) write(folder / "existing" / ("f" + std::to_string(i)));
    ASSERT_TRUE(settleUntil([this] { return calls.load() > 0; }));
    // Coalesced: however long the burst took, far fewer calls than changes.
    EXPECT_LT(calls.load(), kFiles / 4);
}

TEST_F(UbiquityTreeWatcherTest, FoldersMadeLaterAreWatched) {
    write(folder / "new" / "deeper" / "file");
    ASSERT_TRUE(settleUntil([this] { return calls.load() > 0; }));
    const int before = calls.load();
    write(folder / "new" / "deeper" / "second");
    EXPECT_TRUE(settleUntil([&] { return calls.load() > before; }));
}

}  // namespace
}  // namespace kestrin::test
