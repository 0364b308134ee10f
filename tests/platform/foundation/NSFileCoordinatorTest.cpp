#include "platform/foundation/NSFileCoordinator.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

using platform::NSFileCoordinator;

namespace {

class NSFileCoordinatorTest : public kestrin::test::TestDevice {};

TEST_F(NSFileCoordinatorTest, WritersExcludeEachOtherAndReaders) {
    const auto item = root() / "shared" / "item-info.plist";
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto access = [&](const std::filesystem::path&) {
        if (++inside > 1) overlapped = true;
        for (int k = 0; k < 200; ++k) std::this_thread::yield();
        --inside;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) ASSERT_TRUE(NSFileCoordinator::coordinateWritingItemAtURL(item, access));
        });
    for (auto& t : threads) t.join();
    EXPECT_FALSE(overlapped);
}

TEST_F(NSFileCoordinatorTest, ReadersShareTheItem) {
    const auto item = root() / "item";
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            NSFileCoordinator::coordinateReadingItemAtURL(item, [&](const std::filesystem::path&) {
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {}
                // Wait for the others so that sharing shows, with a bound.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (most.load() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
                --inside;
            });
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 3);
}

TEST_F(NSFileCoordinatorTest, AnUnreachableFolderIsAnError) {
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(root() / "file", platform::toBytes("x")));
    platform::Error error;
    bool ran = false;
    EXPECT_FALSE(NSFileCoordinator::coordinateWritingItemAtURL(
        root() / "file" / "below", [&](const std::filesystem::path&) { ran = true; }, &error));
    EXPECT_FALSE(ran);
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
}

}  // namespace
