/*
 * Checks callbacks scheduled with a delay on the main thread, and the handle that scheduling
 * returns. Calling the handle with true cancels a pending run; calling it with false runs the
 * callback at once. Time is virtual, so a run falls due only when a test advances the clock, and
 * delays cost no real waiting.
 */
#include "common/NSObject+block.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/NSThread.h"
#include "platform/foundation/Clock.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using platform::Clock;
using platform::MainRunLoop;
using platform::NSThread;
using kestrin::test::settleUntil;

class NSObjectBlockTest : public kestrin::test::MainQueueFixture {
protected:
    void SetUp() override {
        MainQueueFixture::SetUp();
        useVirtualClock();
    }
    // Number of times a callback made by count() has run in the current test.
    int runs = 0;
    std::function<void()> count() {
        return [this] { ++runs; };
    }
};

TEST_F(NSObjectBlockTest, ZeroDelayRunsLaterOnTheMainThreadNeverInsideTheCall) {
    bool onMain = false;
    auto handle = block::performBlockZM(
        [&] {
            onMain = NSThread::isMainThread();
            ++runs;
        },
        0);
    // Even with no delay the caller regains control first; the callback needs the main loop to
    // turn.
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(settleUntil([&] { return runs == 1; }));
    EXPECT_TRUE(onMain);
}

TEST_F(NSObjectBlockTest, RunsAtTheDelayCountedFromTheCall) {
    MainRunLoop::advanceVirtualClock(10.0);  // time before the call does not count
    auto handle = block::performBlockZM(count(), 0.25);
    // Stops just short of the due time; the next 0.01 reaches it. The later 10 seconds show that
    // the run does not repeat.
    MainRunLoop::advanceVirtualClock(0.24);
    EXPECT_EQ(runs, 0);
    MainRunLoop::advanceVirtualClock(0.01);
    EXPECT_EQ(runs, 1);
    MainRunLoop::advanceVirtualClock(10.0);
    EXPECT_EQ(runs, 1);
}

TEST_F(NSObjectBlockTest, CancelHandleCases) {
    // What the handle is called with, and when; then the runs seen right after
    // those calls and after the due time.
    enum When { BeforeDue, AfterRun };
    const struct {
        const char* name;
        std::vector<std::pair<bool, When>> calls;
        int runsAfterCalls;
        int runsAtEnd;
    } cases[] = {
        {"untouched", {}, 0, 1},
        {"yes before the due time cancels", {{true, BeforeDue}}, 0, 0},
        {"yes after the run changes nothing", {{true, AfterRun}}, 1, 1},
        {"no before the due time runs now and again later", {{false, BeforeDue}}, 1, 2},
        {"no after yes does nothing", {{true, BeforeDue}, {false, BeforeDue}}, 0, 0},
        {"no after the run runs once more", {{false, AfterRun}}, 2, 2},
    };
    for (const auto& c : cases) {
        // The counter belongs to the fixture, so it must start from zero for each case.
        runs = 0;
        auto handle = block::performBlockZM(count(), 1.0);
        for (const auto& [cancel, when] : c.calls)
            if (when == BeforeDue) handle(cancel);
        // Stands for cases whose calls come before the due time; the second loop overwrites it for
        // calls made after the run. For false before the due time, the handle runs the callback at
        // once, giving 1, and the scheduled run still follows, giving 2.
        int afterCalls = runs;
        MainRunLoop::advanceVirtualClock(1.0);
        for (const auto& [cancel, when] : c.calls)
            if (when == AfterRun) {
                handle(cancel);
                afterCalls = runs;
            }
        // Extra time in which an unwanted late run would show up.
        MainRunLoop::advanceVirtualClock(5.0);
        EXPECT_EQ(afterCalls, c.runsAfterCalls) << c.name;
        EXPECT_EQ(runs, c.runsAtEnd) << c.name;
    }
}

TEST_F(NSObjectBlockTest, ReceiverIsHeldUntilTheRunAndPassedToTheCallback) {
    auto receiver = std::make_shared<std::string>("receiver");
    std::weak_ptr<std::string> watch = receiver;
    const std::string* seen = nullptr;
    {
        // The handle dies with this scope, so once receiver is reset only the scheduled run can
        // keep the string alive.
        auto handle = block::performBlockZM(
            receiver, [&](const std::shared_ptr<std::string>& r) { seen = r.get(); }, 2.0);
    }
    // Kept for comparing addresses only, as the string may be gone by then.
    const std::string* original = receiver.get();
    receiver.reset();
    EXPECT_FALSE(watch.expired()) << "the scheduled run must keep the receiver";
    MainRunLoop::advanceVirtualClock(2.0);
    EXPECT_EQ(seen, original);
    EXPECT_TRUE(watch.expired()) << "the receiver must be let go once the run is over";
}

TEST_F(NSObjectBlockTest, OnMainThreadQueuesBehindEarlierWork) {
    std::vector<std::string> order;
    platform::DispatchQueue::main()->async([&] { order.push_back("earlier"); });
    block::performBlockZMOnMainThread([&] {
        EXPECT_TRUE(NSThread::isMainThread());
        order.push_back("block");
    });
    // The block is queued even though the caller is already on the main thread.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(settleUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"earlier", "block"}));
}

TEST_F(NSObjectBlockTest, EmptyCallbackGivesAHarmlessHandle) {
    auto handle = block::performBlockZM(std::function<void()>{}, 1.0);
    // Calling an empty std::function throws, so the handle must not try to run it. The test passes
    // by getting through without an exception.
    handle(false);
    handle(true);
    MainRunLoop::advanceVirtualClock(2.0);
}

}  // namespace
