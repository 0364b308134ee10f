// A wait on the virtual clock looks at its condition after every item of the
// main queue, also while the clock moves on: a chain of work started inside a
// step of the clock (a timer falling due) shows each of its states, and the
// wait stops at the first state that answers, never asking again.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "tests/support/MainQueueFixture.h"

namespace kestrin::test {
namespace {

using platform::Clock;
using platform::DispatchQueue;
using platform::MainRunLoop;

constexpr double kStart = 1.0e9;
constexpr int kLast = 5;
constexpr int kNever = kLast + 1;

class AdvanceVirtualClockUntilTest : public MainQueueFixture {
protected:
    void SetUp() override {
        MainQueueFixture::SetUp();
        useVirtualClock(kStart);
    }

    enum class Start { Nothing, Queued, Timer };

    // Each link counts one on its own turn of the main queue and queues the
    // next, up to kLast: the way an import ends its items one by one.
    void link() {
        if (++count < kLast) DispatchQueue::main()->async([this] { link(); });
    }
    // From a fresh main queue and clock, for each case of a table.
    void startChain(Start start, double delay) {
        MainRunLoop::reset();
        Clock::useVirtual(kStart);
        count = 0;
        held = false;
        seen.clear();
        if (start == Start::Queued) DispatchQueue::main()->async([this] { link(); });
        if (start == Start::Timer) DispatchQueue::main()->after(delay, [this] { link(); });
    }
    // Holds once the chain has counted `at`; notes each count it sees. Like
    // a condition that consumes what it reads, it must not be asked again
    // once it held.
    std::function<bool()> countReaches(int at) {
        return [this, at] {
            EXPECT_FALSE(held) << "asked again after it held";
            if (seen.empty() || seen.back() != count) seen.push_back(count);
            held = count >= at;
            return held;
        };
    }
    static std::vector<int> countsUpTo(int last) {
        std::vector<int> counts;
        for (int i = 0; i <= last; ++i) counts.push_back(i);
        return counts;
    }

    int count = 0;
    bool held = false;
    std::vector<int> seen;
};

TEST_F(AdvanceVirtualClockUntilTest, StopsAtTheFirstItemAfterWhichTheConditionHolds) {
    struct Case {
        const char* name;
        Start start;
        double delay;
        int holdsAt;
        bool answer;
        double clockMoved;
        int countAfter;
    };
    const Case cases[] = {
        {"work queued before, holding midway", Start::Queued, 0, 3, true, 0.0, 3},
        {"a timer within the step, holding midway", Start::Timer, 0.4, 3, true, 0.4, 3},
        {"a timer within the step, holding at its last link", Start::Timer, 0.4, kLast, true, 0.4, kLast},
        {"a timer within the step, never holding", Start::Timer, 0.4, kNever, false, 1.0, kLast},
        {"a timer past the step", Start::Timer, 1.5, 1, false, 1.0, 0},
        {"nothing to run, holding already", Start::Nothing, 0, 0, true, 1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startChain(c.start, c.delay);
        seen = {0};  // the state before the advance
        EXPECT_EQ(MainRunLoop::advanceVirtualClockUntil(1.0, countReaches(c.holdsAt)), c.answer);
        EXPECT_EQ(count, c.countAfter) << "what follows the holding item waits";
        EXPECT_NEAR(Clock::now() - kStart, c.clockMoved, 1e-6) << "the clock stays where the condition held";
        EXPECT_EQ(seen, countsUpTo(c.countAfter)) << "every count is seen";
    }
}

TEST_F(AdvanceVirtualClockUntilTest, SettleUntilSeesEveryStateOfWorkStartedWhileTheClockMovesOn) {
    struct Case {
        const char* name;
        double delay;
        int holdsAt;
    };
    // Steps of 0.02 s: the chain's timer falls due inside a step, on its
    // end, or a few steps on.
    const Case cases[] = {
        {"due inside the first step, holding midway", 0.01, 3},
        {"due on the end of a step, holding midway", 0.04, 3},
        {"due a few steps on, holding at the last link", 0.07, kLast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startChain(Start::Timer, c.delay);
        ASSERT_TRUE(settleUntil(countReaches(c.holdsAt), kPumpTimeoutSeconds, 0.02));
        EXPECT_EQ(seen, countsUpTo(c.holdsAt)) << "every count is seen";
        EXPECT_EQ(count, c.holdsAt) << "the wait ends with the item after which the condition held";
        EXPECT_TRUE(settleUntil([this] { return count == kLast; })) << "the rest of the chain runs later";
    }
}

}  // namespace
}  // namespace kestrin::test
