/*
 * Follows a shared object to the thread its destructor runs on. A holder let go on a worker must
 * pass the last reference to the main queue, where it is released once the queue is pumped, while
 * one let go on the main thread releases at once.
 */
#include "platform/dispatch/MainQueueReleased.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/MainQueueFixture.h"

namespace {

using platform::MainQueueReleased;
using kestrin::test::settleUntil;

// Records the thread its destructor ran on.
struct Probe {
    explicit Probe(std::shared_ptr<std::optional<std::thread::id>> destroyedOn) : destroyedOn(std::move(destroyedOn)) {}
    ~Probe() { *destroyedOn = std::this_thread::get_id(); }
    // Shared with the fixture, so it can still be read after the probe is gone. Empty means not
    // destroyed yet.
    std::shared_ptr<std::optional<std::thread::id>> destroyedOn;
};

class MainQueueReleasedTest : public kestrin::test::MainQueueFixture {
protected:
    std::shared_ptr<std::optional<std::thread::id>> destroyedOn = std::make_shared<std::optional<std::thread::id>>();
    MainQueueReleased<Probe> holder() { return MainQueueReleased<Probe>(std::make_shared<Probe>(destroyedOn)); }
};

TEST_F(MainQueueReleasedTest, LastHolderLetGoOnAWorkerIsReleasedOnTheMainQueue) {
    auto onMain = holder();
    {
        // Copies share the object; a worker lets go of two of them, the
        // main thread of the last but one.
        auto first = onMain;
        auto second = first;
        // Both copies are moved into the worker, which drops one by release and one by assignment.
        // onMain still holds the object.
        std::thread([a = std::move(first), b = std::move(second)]() mutable {
            a.release();
            b = MainQueueReleased<Probe>();
        }).join();
    }
    // The closure takes the last holder with it and is destroyed on the worker. The join makes
    // sure this is over before the check.
    std::thread([last = std::move(onMain)] {}).join();
    EXPECT_FALSE(destroyedOn->has_value()) << "handed to the main queue, not released on the worker";
    ASSERT_TRUE(settleUntil([&] { return destroyedOn->has_value(); }));
    EXPECT_EQ(**destroyedOn, std::this_thread::get_id());
}

TEST_F(MainQueueReleasedTest, HolderLetGoOnTheMainThreadReleasesAtOnce) {
    {
        auto kept = holder();
        EXPECT_TRUE(kept);
        auto moved = std::move(kept);
        EXPECT_FALSE(kept);
        EXPECT_TRUE(moved.get());
    }
    // No pumping comes first: the destructor must have run by the closing brace, when moved, the
    // only full holder, went away.
    ASSERT_TRUE(destroyedOn->has_value());
    EXPECT_EQ(**destroyedOn, std::this_thread::get_id());
}

}  // namespace
