/*
 * Sends sixteen threads into one DispatchOnce to show that the work runs a single time and that
 * late callers are held until it has ended, then shows that a reset allows another run.
 */
#include "platform/dispatch/DispatchOnce.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::DispatchOnce;

TEST(DispatchOnceTest, RunsOnceAndLateCallersSeeTheFinishedWork) {
    DispatchOnce once;
    std::atomic<int> runs{0};
    std::atomic<bool> ready{false};
    std::atomic<int> sawUnready{0};
    std::atomic<int> arrived{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&] {
            ++arrived;
            once.perform([&] {
                ++runs;
                // The first run lasts until every caller has arrived (bounded),
                // so that the others come while it is still going.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (arrived.load() < 16 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
                ready = true;
            });
            // The work sets ready as its last step, so a caller let go too early still finds it
            // false and is counted.
            if (!ready) ++sawUnready;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sawUnready, 0) << "a caller returned before the first run ended";
    EXPECT_TRUE(once.hasRun());
}

TEST(DispatchOnceTest, ResetLetsItRunAgain) {
    DispatchOnce once;
    int runs = 0;
    once.perform([&] { ++runs; });
    once.perform([&] { ++runs; });
    once.reset();
    EXPECT_FALSE(once.hasRun());
    // The two calls before the reset made one run between them, so this one brings the total to 2,
    // not 3.
    once.perform([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

}  // namespace
