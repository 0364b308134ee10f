/*
 * Posts notifications through the main queue and checks what observers receive. Worker threads
 * post numbered notifications, which must reach the observer on the main thread with each poster's
 * order kept. A post made on the main thread is queued in the same way, so the observer runs only
 * once the test pumps the queue.
 */
#include "platform/dispatch/MainQueueNotification.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/NSThread.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using platform::NSNotification;
using platform::NSNotificationCenter;
using platform::NSThread;
using platform::Value;
using kestrin::test::settleUntil;

class MainQueueNotificationTest : public kestrin::test::MainQueueFixture {};

TEST_F(MainQueueNotificationTest, PostsFromWorkersArriveOnMainInEachPostersOrder) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 100;
    std::vector<std::pair<int64_t, int64_t>> received;  // main thread only
    bool allOnMain = true;
    auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        "syncStatusChanged", nullptr, [&](const NSNotification& n) {
            allOnMain = allOnMain && NSThread::isMainThread();
            // A missing or non-integer entry becomes -1, which the range check below catches for
            // the thread and the order check for the index.
            received.emplace_back(n.userInfo["thread"].integerOr(-1), n.userInfo["index"].integerOr(-1));
        });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([t] {
            for (int i = 0; i < kPosts; ++i)
                platform::postNotificationOnMainQueue("syncStatusChanged", nullptr,
                                                      Value(Value::Dictionary{{"thread", t}, {"index", i}}));
        });
    for (auto& p : posters) p.join();
    ASSERT_TRUE(settleUntil([&] { return received.size() == kThreads * kPosts; }));
    EXPECT_TRUE(allOnMain);
    std::vector<int64_t> next(kThreads, 0);
    for (const auto& [t, i] : received) {
        // Asserts rather than expects, because t is about to index next and a value of -1 would
        // reach outside it.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(i, next[t]) << "poster " << t;
        next[t] = i + 1;
    }
}

TEST_F(MainQueueNotificationTest, PostOnMainIsQueuedAndKeepsObjectAndUserInfo) {
    int sender = 0;
    std::vector<NSNotification> received;
    // Only the address of sender matters here: it is the object the observer is registered for and
    // the one the post names.
    auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        "changeOnItem", &sender, [&](const NSNotification& n) { received.push_back(n); });
    const Value userInfo(Value::Dictionary{{"itemChangeType", 2}});
    platform::postNotificationOnMainQueue("changeOnItem", &sender, userInfo);
    // Being on the main thread already is no shortcut: the observer still waits for its turn.
    EXPECT_TRUE(received.empty()) << "observers ran inside the post";
    ASSERT_TRUE(settleUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].name, "changeOnItem");
    EXPECT_EQ(received[0].object, &sender);
    EXPECT_EQ(received[0].userInfo, userInfo);
}

}  // namespace
