/*
 * Checks that stopping the shared thread pools waits for running work, discards waiting work and
 * ignores work queued afterwards. Each case is a lambda run in a child process, because the stop
 * affects the pools of the whole process, and its verdict travels back as the exit code.
 */
#include "platform/dispatch/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"

namespace {

using platform::DispatchPriority;
using platform::DispatchQueue;
using platform::ThreadPool;

// Stopping the shared pools is for the end of a program: each case runs it in
// a child process, which ends with 0 when everything held.
class ThreadPoolStopTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ThreadPoolStopTest, RunningWorkEndsBeforeTheStopReturnsAndLaterWorkIsDropped) {
    auto child = [] {
        std::atomic<bool> started{false}, ended{false}, late{false};
        DispatchQueue::global(DispatchPriority::Low)->async([&] {
            // The caller spins on this flag, so the stop is sure to meet a running item and not a
            // waiting one.
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ended = true;
        });
        while (!started) std::this_thread::yield();
        ThreadPool::stopSharedPools();
        // Exit code 1 means the stop returned too early, 2 that work queued after it still ran.
        if (!ended) std::exit(1);
        DispatchQueue::global(DispatchPriority::Low)->async([&] { late = true; });
        // Gives the late item time to run, in case it was accepted after all.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::exit(late ? 2 : 0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ThreadPoolStopTest, WaitingWorkIsDroppedAndAStopTwiceIsHarmless) {
    auto child = [] {
        std::atomic<int> ran{0};
        // More items than workers: at least the last ones are still waiting.
        for (std::size_t i = 0; i < ThreadPool::kMaxThreads * 4; ++i) {
            DispatchQueue::global(DispatchPriority::Default)->async([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ++ran;
            });
        }
        ThreadPool::stopSharedPools();
        ThreadPool::stopSharedPools();
        // The count must be below the number queued, which shows items were dropped, and must not
        // rise during the next 100 ms, which shows no worker is still busy.
        const int afterStop = ran.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::exit(afterStop < static_cast<int>(ThreadPool::kMaxThreads * 4) && ran.load() == afterStop ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
