/*
 * Checks the helpers that send callbacks to background queues and to the main thread. Main
 * callbacks do not run inside the dispatching call, so the tests wait with settleUntil until a
 * result arrives. Callbacks capture locals by reference, which makes that wait necessary before
 * the locals go out of scope. One test uses the virtual clock for a delay, and the last checks a
 * small helper that calls a completion if there is one.
 */
#include "common/NSObject+Dispatch.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/NSThread.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/Clock.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/SettleUntil.h"

namespace {

using platform::Clock;
using platform::NSThread;
using kestrin::test::settleUntil;
using kestrin::test::settleUntil;

class NSObjectDispatchTest : public kestrin::test::MainQueueFixture {};

TEST_F(NSObjectDispatchTest, BackgroundCallbacksRunOffMainAndHandBackToMain) {
    const struct {
        const char* name;
        void (*dispatch)(std::function<void()>);
    } cases[] = {
        {"high", Dispatch::dispatchAsyncBackgroundHigh},
        {"default", Dispatch::dispatchAsyncBackgroundDefault},
        {"low", Dispatch::dispatchAsyncBackgroundLow},
    };
    for (const auto& c : cases) {
        // Atomic because a background thread writes it; the two plain flags are written in the
        // callback handed back to the main thread.
        std::atomic<bool> offMain{false};
        bool backOnMain = false;
        bool done = false;
        c.dispatch([&] {
            offMain = !NSThread::isMainThread();
            Dispatch::dispatchAsyncMain([&] {
                backOnMain = NSThread::isMainThread();
                done = true;
            });
        });
        ASSERT_TRUE(settleUntil([&] { return done; })) << c.name;
        EXPECT_TRUE(offMain) << c.name;
        EXPECT_TRUE(backOnMain) << c.name;
    }
}

TEST_F(NSObjectDispatchTest, MainCallbacksRunLaterInOrder) {
    std::vector<int> order;
    // i is captured by value, as the loop has ended before the callbacks run.
    for (int i = 0; i < 10; ++i) Dispatch::dispatchAsyncMain([&, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(settleUntil([&] { return order.size() == 10; }));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(NSObjectDispatchTest, CompletionRunsOnMainWithTheWorksFlag) {
    for (bool flag : {true, false}) {
        std::atomic<bool> workOffMain{false};
        // An optional tells a completion that has not run from one that was given false.
        std::optional<bool> received;
        bool completionOnMain = false;
        Dispatch::dispatchAsyncBackgroundDefaultMainComletion(
            [&, flag] {
                workOffMain = !NSThread::isMainThread();
                return flag;
            },
            [&](bool success) {
                completionOnMain = NSThread::isMainThread();
                received = success;
            });
        EXPECT_FALSE(received.has_value());
        ASSERT_TRUE(settleUntil([&] { return received.has_value(); })) << flag;
        EXPECT_EQ(*received, flag);
        EXPECT_TRUE(workOffMain);
        EXPECT_TRUE(completionOnMain);
    }
}

TEST_F(NSObjectDispatchTest, MissingCompletionOrWorkIsSkipped) {
    std::atomic<bool> ran{false};
    // The assignment yields true, so this work reports success, yet there is no completion to
    // receive it.
    Dispatch::dispatchAsyncBackgroundDefaultMainComletion([&] { return ran = true; }, nullptr);
    // Without work there is no flag to report, so the completion must be skipped as well.
    Dispatch::dispatchAsyncBackgroundDefaultMainComletion(nullptr, [](bool) { FAIL() << "no work, no completion"; });
    Dispatch::dispatchAsyncMain(nullptr);
    Dispatch::dispatchAsyncMainWithDelay(nullptr, 0);
    EXPECT_TRUE(settleUntil([&] { return ran.load(); }));
    // Waits until pending work is done, so that a completion called by mistake would still fail
    // inside this test.
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
}

TEST_F(NSObjectDispatchTest, DelayedMainCallbackWaitsForTheDelayOnAWorker) {
    useVirtualClock();
    bool ran = false;
    bool onMain = false;
    Dispatch::dispatchAsyncMainWithDelay(
        [&] {
            onMain = NSThread::isMainThread();
            ran = true;
        },
        3.0);
    // Lets the worker begin its sleep before the clock moves.
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    // After 2.5 of the 3 seconds, settling shows that nothing is due yet; the remaining 0.5
    // releases the callback.
    Clock::advance(2.5);
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    EXPECT_FALSE(ran);
    Clock::advance(0.5);
    ASSERT_TRUE(settleUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
}

TEST(SucceedCompletionTest, CallsTheCompletionWithTheFlagOrDoesNothing) {
    for (bool flag : {true, false}) {
        // Both a null pointer and an empty function object count as no completion; calling either
        // would throw.
        succeedCompletion(nullptr, flag);
        std::function<void(bool)> empty;
        succeedCompletion(empty, flag);

        std::vector<bool> calls;
        succeedCompletion([&](bool success) { calls.push_back(success); }, flag);
        // Compares the whole list, so a second call would fail as surely as a wrong flag.
        EXPECT_EQ(calls, std::vector<bool>{flag});
    }
}

}  // namespace
