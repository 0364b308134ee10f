/*
 * Checks what assertMainQueue does on and off the main thread. The fixture installs a handler that
 * collects violations, so that debug builds can look at the reported function, file and line, and
 * one test removes it to see the process abort. Builds with NDEBUG expect no report at all.
 */
#include "platform/dispatch/MainQueueCheck.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using platform::MainQueueViolation;

// Records violations instead of aborting, for the length of one test.
class MainQueueCheckTest : public kestrin::test::MainQueueFixture {
protected:
    void SetUp() override {
        MainQueueFixture::SetUp();
        platform::setMainQueueViolationHandler([this](const MainQueueViolation& v) {
            // Violations come from other threads than the one that reads the list.
            std::lock_guard lock(mutex_);
            violations_.push_back(v);
        });
    }
    void TearDown() override {
        // The handler refers to this fixture, so it has to be removed before the fixture is
        // destroyed.
        platform::setMainQueueViolationHandler(nullptr);
        MainQueueFixture::TearDown();
    }
    // Returns a copy made under the lock, which the caller can read without holding it.
    std::vector<MainQueueViolation> violations() {
        std::lock_guard lock(mutex_);
        return violations_;
    }

private:
    std::mutex mutex_;
    std::vector<MainQueueViolation> violations_;
};

// A named function, because the tests look for its name in the report.
void mainQueueOnlyOperation() { platform::assertMainQueue(); }

#ifndef NDEBUG

TEST_F(MainQueueCheckTest, CallsOnTheMainThreadPassAndCallsElsewhereAreReportedWithTheirFunction) {
    mainQueueOnlyOperation();
    EXPECT_TRUE(violations().empty());

    std::thread(mainQueueOnlyOperation).join();
    const auto seen = violations();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].function.find("mainQueueOnlyOperation"), std::string::npos) << seen[0].function;
    EXPECT_NE(seen[0].file.find("MainQueueCheckTest.cpp"), std::string::npos) << seen[0].file;
    EXPECT_GT(seen[0].line, 0u);
}

using MainQueueCheckDeathTest = MainQueueCheckTest;

TEST_F(MainQueueCheckDeathTest, WithoutAHandlerAViolationAbortsNamingTheFunction) {
    // This style starts the test afresh in a new process instead of going on from a fork, which
    // suits a statement that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SetUp's handler would only record the violation, and the process would live on.
    platform::setMainQueueViolationHandler(nullptr);
    EXPECT_DEATH(
        {
            platform::MainRunLoop::makeCurrentThreadMain();
            std::thread(mainQueueOnlyOperation).join();
        },
        "mainQueueOnlyOperation.*called off the main queue");
}

#else

TEST_F(MainQueueCheckTest, ReleaseBuildsCheckNothing) {
    std::thread(mainQueueOnlyOperation).join();
    EXPECT_TRUE(violations().empty());
}

#endif

}  // namespace
