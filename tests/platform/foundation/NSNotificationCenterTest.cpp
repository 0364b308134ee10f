/*
 * Exercises a notification center through its public calls: observers register by name and sender,
 * posts call their blocks, and the tests list or count those calls. An observation is tied either
 * to a token, which ends it when dropped, or to an owner object, which ends it when destroyed.
 * Blocks have run by the time a post returns, so expectations follow the posts directly. Each test
 * builds its own center, so no observer carries over.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <thread>

#include <gtest/gtest.h>

using platform::NSNotification;
using platform::NSNotificationCenter;
using platform::Value;

namespace {

TEST(NSNotificationCenter, DeliversByNameAndSenderWithUserInfo) {
    NSNotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::string> seen;
    // The token must stay in a variable for the whole test, since dropping it ends the
    // observation. A null sender matches posts from any sender.
    auto any = center.addObserverForName("changeOnItem", nullptr,
                                         [&](const NSNotification& n) { seen.push_back("any:" + n.userInfo["itemID"].stringOr()); });
    auto fromSender = center.addObserverForName("changeOnItem", &sender,
                                                [&](const NSNotification&) { seen.push_back("sender"); });
    // An empty name matches every name, so this one also hears REFRESH_DB.
    auto everything = center.addObserverForName("", nullptr, [&](const NSNotification& n) { seen.push_back("all:" + n.name); });

    Value info;
    info.set("itemID", "I1");
    center.postNotificationName("changeOnItem", &sender, info);
    center.postNotificationName("changeOnItem", &other, info);
    center.postNotificationName("REFRESH_DB");
    // Blocks run in the order they were registered. The first post reaches all three, the second
    // skips the block bound to &sender because it comes from &other, and the third reaches only
    // the nameless one.
    EXPECT_EQ(seen, (std::vector<std::string>{"any:I1", "sender", "all:changeOnItem", "any:I1", "all:changeOnItem",
                                              "all:REFRESH_DB"}));
}

TEST(NSNotificationCenter, ATokenDroppedOrRemovedEndsTheObservation) {
    NSNotificationCenter center;
    int calls = 0;
    auto token = center.addObserverForName("LockDoor", nullptr, [&](const NSNotification&) { ++calls; });
    center.postNotificationName("LockDoor");
    center.removeObserver(token);
    center.postNotificationName("LockDoor");
    EXPECT_EQ(calls, 1);

    auto second = center.addObserverForName("LockDoor", nullptr, [&](const NSNotification&) { ++calls; });
    second.reset();
    center.postNotificationName("LockDoor");
    EXPECT_EQ(calls, 1);
}

TEST(NSNotificationCenter, ObserversEndWhenTheirOwnerGoes) {
    NSNotificationCenter center;
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    center.addObserver(owner, "LockDoorDidClose", nullptr, [&](const NSNotification&) { ++calls; });
    center.postNotificationName("LockDoorDidClose");
    // The center must not keep the owner alive: this is the last reference, and its end alone
    // stops the calls.
    owner.reset();
    center.postNotificationName("LockDoorDidClose");
    EXPECT_EQ(calls, 1);

    auto kept = std::make_shared<int>(0);
    center.addObserver(kept, "a", nullptr, [&](const NSNotification&) { ++calls; });
    center.addObserver(kept, "b", nullptr, [&](const NSNotification&) { ++calls; });
    // Removal by name ends only "a". The post of "b" still counts and brings calls from 1 to 2;
    // removal without a name then ends the rest.
    center.removeObserver(kept.get(), "a");
    center.postNotificationName("a");
    center.postNotificationName("b");
    EXPECT_EQ(calls, 2);
    center.removeObserver(kept.get());
    center.postNotificationName("b");
    EXPECT_EQ(calls, 2);
}

TEST(NSNotificationCenter, AnObserverMayRemoveItselfOrAddOthersWhileBeingCalled) {
    NSNotificationCenter center;
    std::shared_ptr<platform::NotificationObserver> self, added;
    int selfCalls = 0, addedCalls = 0;
    self = center.addObserverForName("x", nullptr, [&](const NSNotification&) {
        ++selfCalls;
        // The block drops its own token while it runs, yet the next line still uses its captures,
        // so the center has to keep the block alive until it returns.
        self.reset();
        added = center.addObserverForName("x", nullptr, [&](const NSNotification&) { ++addedCalls; });
    });
    center.postNotificationName("x");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(addedCalls, 0);  // not part of the delivery under way
    center.postNotificationName("x");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(addedCalls, 1);
}

TEST(NSNotificationCenter, PostsFromManyThreadsAreEachDeliveredOnce) {
    NSNotificationCenter center;
    std::atomic<int> calls{0};
    auto token = center.addObserverForName("tick", nullptr, [&](const NSNotification&) { ++calls; });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) center.postNotificationName("tick");
        });
    for (auto& p : posters) p.join();
    // Four threads post 1000 times each. The counter is atomic because the blocks run at the same
    // time on the posting threads.
    EXPECT_EQ(calls.load(), 4000);
}

}  // namespace
