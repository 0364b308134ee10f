/*
 * Tests work run in a child process that is bounded in time and memory. A table of small
 * functions, each ending in its own way, checks the reported outcome along with the elapsed time
 * and the peak memory. The last test hands a result back through shared memory, because what a
 * child writes to its ordinary memory does not reach the parent.
 */
#include "media/BoundedChildProcess.h"

#include <csignal>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/SharedMemoryBuffer.h"

namespace {

using Outcome = BoundedChildProcess::Outcome;
using namespace std::chrono_literals;

// Touches every page of `bytes` fresh bytes, so that they become resident.
bool swell(size_t bytes) {
    std::vector<char> memory(bytes);
    for (size_t i = 0; i < memory.size(); i += 4096) memory[i] = 1;
    // True only if the middle byte starts a page, so half of the size must be a multiple of 4096.
    // For 4 MiB the half is 512 pages; another size could make the work answer false.
    return memory[bytes / 2] == 1;
}

TEST(BoundedChildProcessTest, TellsHowTheChildEnded) {
    // A short time with plenty of memory, or plenty of time with little memory.
    const BoundedChildProcess::Limits shortTime{300ms, size_t(1) << 30};
    const BoundedChildProcess::Limits smallMemory{20s, size_t(16) << 20};
    struct Case {
        const char* name;
        std::function<bool()> work;
        Outcome outcome;
        BoundedChildProcess::Limits limits;
    };
    const std::vector<Case> cases{
        {"finished", [] { return true; }, Outcome::Finished, shortTime},
        {"answered false", [] { return false; }, Outcome::Failed, shortTime},
        {"crashed", [] { return std::raise(SIGKILL) == 0; }, Outcome::Failed, shortTime},
        {"ran out of memory", []() -> bool { throw std::bad_alloc(); }, Outcome::OverMemory, shortTime},
        {"swelled past the bound", [] { return swell(size_t(512) << 20); }, Outcome::OverMemory, smallMemory},
        {"never ended", [] {
             // Volatile forces a read on each pass, so the compiler cannot drop the loop or assume
             // that it ends.
             volatile bool forever = true;
             while (forever) {
             }
             return true;
         },
         Outcome::TimedOut, shortTime},
    };
    for (const auto& c : cases) {
        const auto result = BoundedChildProcess::run(c.work, c.limits);
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.reason();
        // Killed at the bound: never long after it.
        EXPECT_LT(result.elapsed, c.limits.time + 2s) << c.name;
        // The thrown bad_alloc also counts as over memory but runs under the 1 GiB limit, so it is
        // left out. The swelling child may overshoot 16 MiB by 32 MiB, still far below the 512 MiB
        // it asks for.
        if (c.outcome == Outcome::OverMemory && c.limits.memoryBytes == smallMemory.memoryBytes) {
            EXPECT_LT(result.peakMemoryBytes, smallMemory.memoryBytes + (size_t(32) << 20)) << c.name;
        }
    }
}

TEST(BoundedChildProcessTest, WorkWithinTheBoundsHandsItsResultsBackThroughSharedMemory) {
    SharedMemoryBuffer shared(64);
    ASSERT_TRUE(shared.valid());
    const auto result = BoundedChildProcess::run(
        [&] {
            std::strcpy(reinterpret_cast<char*>(shared.data()), "from the child");
            return swell(size_t(4) * 1024 * 1024);
        },
        {});
    EXPECT_EQ(result.outcome, Outcome::Finished) << result.reason();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shared.data())), "from the child");
    EXPECT_LT(result.peakMemoryBytes, BoundedChildProcess::Limits{}.memoryBytes);
}

}  // namespace
