/*
 * Checks how a lazily made shared instance is created, replaced and let go, alone and through a
 * group. Each group is declared before its members, which hold its address, so it outlives them.
 */
#include "platform/foundation/Singleton.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Singleton;
using platform::SingletonGroup;

struct Counted {
    static inline std::atomic<int> made{0};
    Counted() { ++made; }
};

TEST(SingletonTest, ThreadsRacingForTheFirstUseShareOneInstance) {
    SingletonGroup group;
    Singleton<Counted> shared(&group);
    // The counter is shared by the whole process, so it starts again from zero here.
    Counted::made = 0;
    std::vector<std::shared_ptr<Counted>> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes a slot of its own and the vector keeps its size, so no lock is needed;
    // the joins come before the slots are read.
    for (auto& slot : seen) threads.emplace_back([&shared, &slot] { slot = shared.get(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(Counted::made.load(), 1);
    EXPECT_EQ(std::set<std::shared_ptr<Counted>>(seen.begin(), seen.end()).size(), 1u);
}

TEST(SingletonTest, GroupResetLetsGoOfEveryMemberAndRunsCustomResets) {
    SingletonGroup group;
    Singleton<int> plain(&group);
    int customResets = 0;
    Singleton<int> custom(&group, [] { return std::make_shared<int>(7); }, [&] { ++customResets; });
    Singleton<int> processLong;  // in no group

    const auto first = plain.get();
    const auto kept = processLong.get();
    EXPECT_EQ(*custom.get(), 7);
    group.resetAll();
    EXPECT_EQ(customResets, 1);
    EXPECT_TRUE(custom.existing()) << "a custom reset decides what happens to its instance";
    EXPECT_FALSE(plain.existing());
    // Holding the old instance in first keeps its address in use, so a new one cannot appear equal
    // by landing there.
    EXPECT_NE(plain.get(), first) << "the next use makes a new instance";
    EXPECT_EQ(processLong.get(), kept);
    processLong.reset();
    EXPECT_EQ(processLong.get(), kept) << "a process-long instance is never let go";
}

TEST(SingletonTest, SetAndTakeHandOverTheInstance) {
    SingletonGroup group;
    Singleton<int> slot(&group, [] { return std::shared_ptr<int>(); });
    EXPECT_FALSE(slot.get()) << "a factory answering null leaves the slot empty";
    auto installed = std::make_shared<int>(3);
    EXPECT_FALSE(slot.set(installed));
    EXPECT_EQ(slot.get(), installed);
    EXPECT_EQ(slot.take(), installed);
    // existing only looks, whereas get would run the factory again.
    EXPECT_FALSE(slot.existing());
}

}  // namespace
