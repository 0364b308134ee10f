/*
 * Covers helpers that run steps over an array and helpers that trim, join and search arrays. A
 * consecutive run starts at the last element and hands its step a next callback; calling it moves
 * on to the element before, and after the first element the completion gets true. The run tests
 * drive that chain from inside the step, from other threads, and with next left uncalled or called
 * twice. The remaining tests compare plain return values, with attention to empty arrays and
 * missing keys.
 */
#include "common/NSArray+Utils.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Value;

// Records what a run did: the elements its steps saw and its completions.
struct Trace {
    std::vector<int> steps;
    std::vector<bool> completions;
};

TEST(NSArrayUtilsTest, ConsecutiveStepsOverThreeElements) {
    struct Case {
        const char* what;
        int (*nextCalls)(int element);  // how often the step of an element calls next
        std::vector<int> steps;
        std::vector<bool> completions;
    };
    // With two calls per step, element 3 asks for its successor twice, yet 2 and 1 are seen once
    // and the completion runs once. With no call at element 2, the run stops there: 1 is not
    // visited and the completion is not called.
    const Case cases[] = {
        {"steps run from last to first", [](int) { return 1; }, {3, 2, 1}, {true}},
        {"a step that never calls next ends the run", [](int element) { return element == 2 ? 0 : 1; }, {3, 2}, {}},
        {"calling next twice does not repeat steps", [](int) { return 2; }, {3, 2, 1}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trace trace;
        Utils::executeConsecutiveBlock<int>(
            {1, 2, 3},
            [&](const int& element, std::function<void()> next) {
                trace.steps.push_back(element);
                // next is called while the step is still running, so the run has to cope with
                // being asked to go on before the step returns.
                for (int i = c.nextCalls(element); i > 0; --i) next();
            },
            [&](bool success) { trace.completions.push_back(success); });
        EXPECT_EQ(trace.steps, c.steps);
        EXPECT_EQ(trace.completions, c.completions);
    }
}

TEST(NSArrayUtilsTest, EmptyArrayOnlyCompletes) {
    Trace trace;
    Utils::executeConsecutiveBlock<int>(
        {}, [&](const int& element, std::function<void()>) { trace.steps.push_back(element); },
        [&](bool success) { trace.completions.push_back(success); });
    EXPECT_TRUE(trace.steps.empty());
    // An empty array counts as success: the completion still runs, once, with true.
    EXPECT_EQ(trace.completions, (std::vector<bool>{true}));
    // No completion given: nothing to call, nothing breaks.
    Utils::executeConsecutiveBlock<int>({}, [](const int&, std::function<void()> next) { next(); });
    // With elements but no completion, the last next has nothing left to call.
    Utils::executeConsecutiveBlock<int>({1, 2}, [](const int&, std::function<void()> next) { next(); });
}

TEST(NSArrayUtilsTest, LongArraysDoNotDeepenTheStack) {
    // Large enough that a run which nested one step inside another would go 200000 levels deep and
    // exhaust a usual stack.
    std::vector<int> many(200000);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int>(i);
    long long sum = 0;
    int expected = static_cast<int>(many.size()) - 1;
    bool inOrder = true;
    bool completed = false;
    Utils::executeConsecutiveBlock<int>(
        many,
        [&](const int& element, std::function<void()> next) {
            // The comparison uses the old value of expected and then lowers it, so it goes 199999,
            // 199998 and so on down to 0. After a mismatch the && skips the right side and inOrder
            // stays false.
            inOrder = inOrder && element == expected--;
            sum += element;
            next();
        },
        [&](bool) { completed = true; });
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(completed);
    // The sum of 0 to 199999 is 19999900000, beyond 32 bits; the LL suffix makes the
    // multiplication itself 64-bit.
    EXPECT_EQ(sum, 200000LL * 199999 / 2);
}

TEST(NSArrayUtilsTest, StepsContinueFromTheThreadThatCallsNext) {
    // Guards seen, workers and the completion's results, which are touched by a different thread
    // at each step.
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::string> seen;
    std::vector<std::thread> workers;
    bool completed = false;
    std::thread::id completionThread;

    std::vector<std::string> elements = {"a", "b", "c", "d"};
    Utils::executeConsecutiveBlock<std::string>(
        elements,
        [&](const std::string& element, std::function<void()> next) {
            // Held until the step returns. If the worker calls next earlier, the following step
            // waits here on that worker's thread, so steps do not overlap and workers is not
            // changed by two threads at once.
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(element);
            // Finish later, on another thread, sometimes before this step returns.
            workers.emplace_back([next] {
                for (int k = 0; k < 200; ++k) std::this_thread::yield();
                next();
            });
        },
        [&](bool success) {
            // Setting the flag under the lock keeps the waiting thread from missing the
            // notification between its check and its sleep.
            std::lock_guard<std::mutex> lock(mutex);
            completed = success;
            completionThread = std::this_thread::get_id();
            done.notify_all();
        });
    elements.clear();  // the run works on its own copy

    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waiting releases the mutex, without which neither steps nor completion could proceed.
        // The predicate also covers a run that finished before the wait began.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return completed; }));
    }
    // Every worker has been started by now; join them outside the lock.
    std::vector<std::thread> toJoin;
    {
        std::lock_guard<std::mutex> lock(mutex);
        toJoin.swap(workers);
    }
    for (std::thread& worker : toJoin) worker.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"d", "c", "b", "a"}));
    // The completion runs on the worker that called the last next, not on the thread that started
    // the run.
    EXPECT_NE(completionThread, std::this_thread::get_id());
}

TEST(NSArrayUtilsTest, ArrayByDeletingLastObject) {
    EXPECT_EQ(Utils::arrayByDeletingLastObject(std::vector<int>{1, 2, 3}), (std::vector<int>{1, 2}));
    EXPECT_EQ(Utils::arrayByDeletingLastObject(std::vector<int>{1}), std::vector<int>{});
    // An empty array has no last element to delete and simply stays empty.
    EXPECT_EQ(Utils::arrayByDeletingLastObject(std::vector<int>{}), std::vector<int>{});
}

TEST(NSArrayUtilsTest, JoinedTexts) {
    struct Case {
        std::vector<std::string> elements;
        const char* joined;
        const char* withComma;
        const char* html;
    };
    // The separator follows every element, the last one included, and an empty text still brings
    // its own: "", "x", "" with a comma gives ",x,,".
    const Case cases[] = {
        {{}, "", "", ""},
        {{"a"}, "a", "a,", "a<br/>"},
        {{"a", "b"}, "ab", "a,b,", "a<br/>b<br/>"},
        {{"", "x", ""}, "x", ",x,,", "<br/>x<br/><br/>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::concatenatedArrayString(c.elements), c.joined);
        EXPECT_EQ(Utils::concatenatedArrayStringWithCharacter(c.elements, ","), c.withComma);
        EXPECT_EQ(Utils::htmlList(c.elements), c.html);
    }
    // The separator may be longer than one character.
    EXPECT_EQ(Utils::concatenatedArrayStringWithCharacter({"a", "b"}, " | "), "a | b | ");
}

TEST(NSArrayUtilsTest, KeyedLookups) {
    Value first;
    first.set("name", "Ann");
    first.set("id", 1);
    Value second;
    second.set("id", 2);
    Value third;
    third.set("name", "Bob");
    third.set("id", 1);
    // Mixed on purpose: two elements share id 1, one has no name, and one is not a dictionary at
    // all.
    const Value::Array people = {first, second, Value("not a dictionary"), third};

    // Elements that lack the key are skipped, not filled with nulls, so four elements give two
    // names, in array order.
    EXPECT_EQ(Utils::arrayWithKey(people, "name"), (Value::Array{Value("Ann"), Value("Bob")}));
    EXPECT_EQ(Utils::arrayWithKey(people, "id"), (Value::Array{Value(1), Value(2), Value(1)}));
    EXPECT_TRUE(Utils::arrayWithKey(people, "missing").empty());
    EXPECT_TRUE(Utils::arrayWithKey({}, "name").empty());

    EXPECT_EQ(Utils::objectWithKey(people, "id", Value(1)), first);  // the first match
    EXPECT_EQ(Utils::objectWithKey(people, "name", Value("Bob")), third);
    EXPECT_EQ(Utils::objectWithKey(people, "name", Value("Eve")), std::nullopt);
    // A null value never matches, not even elements without the key.
    EXPECT_EQ(Utils::objectWithKey(people, "name", Value()), std::nullopt);
    EXPECT_EQ(Utils::objectWithKey({}, "id", Value(1)), std::nullopt);
}

}  // namespace
