/*
 * Checks the path from the logging macros through DDLog's list of loggers to each logger, and that
 * calls from several threads reach a logger one at a time. A RecordingLogger stands at the end of
 * the path and keeps what arrives; the threaded test adds a real DDFileLogger beside it and reads
 * its file back. The list is static and shared by all tests, so the fixture empties it both before
 * and after each one.
 */
#include "platform/log/DDLog.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/log/DDFileLogger.h"
#include "tests/support/TestDevice.h"

namespace platform {
namespace {

// Keeps every message, and counts calls that overlap another one.
class RecordingLogger : public DDLogger {
public:
    void logMessage(const DDLogMessage& message) override {
        // fetch_add returns the old value, so anything but 0 means that another call is still
        // inside. This happens before the mutex is taken; under the lock callers would queue up
        // and no overlap could show.
        if (inside_.fetch_add(1) != 0) overlaps_.fetch_add(1);
        {
            // Guards only the vector, so the recording stays whole even if DDLog does let two
            // calls in at once.
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
        }
        // Widens the window in which a second caller would overlap.
        std::this_thread::yield();
        inside_.fetch_sub(1);
    }

    // Returns a copy taken under the lock, so a test can go through it while logging continues.
    std::vector<DDLogMessage> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    int overlaps() const { return overlaps_.load(); }

private:
    mutable std::mutex mutex_;
    std::vector<DDLogMessage> messages_;
    std::atomic<int> inside_{0};
    std::atomic<int> overlaps_{0};
};

class DDLogTest : public kestrin::test::TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        DDLog::removeAllLoggers();
    }
    void TearDown() override {
        // Lets go of the loggers before the device folder that a file logger may write to is torn
        // down.
        DDLog::removeAllLoggers();
        Clock::useReal();
        TestDevice::TearDown();
    }
};

TEST_F(DDLogTest, MacrosRecordFlagLineTimeThreadAndFormattedText) {
    // The half second has an exact binary form, so the timestamps can be compared for equality
    // below.
    Clock::useVirtual(1709647629.5);
    auto recorder = std::make_shared<RecordingLogger>();
    DDLog::addLogger(recorder);

    // clang-format off
    const int errorLine = __LINE__; DDLogError("failed {} of {}", 2, "stores");
    // The line number is taken on the same source line as the macro, so both see the same value.
    // Splitting the two statements would make them differ by one.
    const int warnLine = __LINE__; DDLogWarn("low {}", 1.5);
    const int infoLine = __LINE__; DDLogInfo("plain");
    const int debugLine = __LINE__; DDLogDebug("{:>4}", 7);
    // Even without arguments the text passes through the formatter, which turns each doubled brace
    // into a single one.
    const int verboseLine = __LINE__; DDLogVerbose("{{braces}}");
    // clang-format on

    const auto messages = recorder->messages();
    // No flushLog() comes before this, so a message must have reached the logger when its macro
    // returns. The count also keeps the loop below within the five expected entries.
    ASSERT_EQ(messages.size(), 5u);
    const struct {
        DDLogFlag flag;
        int line;
        const char* text;
    } expected[] = {
        {DDLogFlagError, errorLine, "failed 2 of stores"},
        {DDLogFlagWarning, warnLine, "low 1.5"},
        {DDLogFlagInfo, infoLine, "plain"},
        {DDLogFlagDebug, debugLine, "   7"},
        {DDLogFlagVerbose, verboseLine, "{braces}"},
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].flag, expected[i].flag);
        EXPECT_EQ(messages[i].line, expected[i].line);
        EXPECT_EQ(messages[i].message, expected[i].text);
        EXPECT_EQ(messages[i].timestamp, Date::fromTimeIntervalSince1970(1709647629.5));
        EXPECT_EQ(messages[i].threadID, DDLog::currentThreadID());
    }
}

TEST_F(DDLogTest, EveryOutputGetsEachMessageOnceUntilRemoved) {
    auto first = std::make_shared<RecordingLogger>();
    auto second = std::make_shared<RecordingLogger>();
    DDLog::addLogger(first);
    // Neither the repeated logger nor the null one below is taken into the list, which leaves two
    // entries.
    DDLog::addLogger(first);
    DDLog::addLogger(second);
    DDLog::addLogger(nullptr);
    EXPECT_EQ(DDLog::allLoggers().size(), 2u);

    DDLogInfo("to both");
    DDLog::removeLogger(second);
    DDLogInfo("to the first");
    DDLog::removeAllLoggers();
    DDLogInfo("to none");

    ASSERT_EQ(first->messages().size(), 2u);
    EXPECT_EQ(first->messages()[1].message, "to the first");
    ASSERT_EQ(second->messages().size(), 1u);
    EXPECT_EQ(second->messages()[0].message, "to both");
}

TEST_F(DDLogTest, ThreadsLoggingAtOnceNeverInterleaveLines) {
    auto recorder = std::make_shared<RecordingLogger>();
    // Gets no formatter, so its lines carry the default date and time in front of the text.
    auto file = std::make_shared<DDFileLogger>(root() / "logs");
    DDLog::addLogger(recorder);
    DDLog::addLogger(file);

    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes to its own element and the vector is not
    // reallocated under them.
    std::vector<std::string> threadIDs(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t, &threadIDs] {
            threadIDs[t] = DDLog::currentThreadID();
            for (int i = 0; i < kLines; ++i) DDLogInfo("thread {} line {} {}", t, i, std::string(64, 'a' + t));
        });
    }
    for (auto& thread : threads) thread.join();
    DDLog::flushLog();

    EXPECT_EQ(recorder->overlaps(), 0);
    EXPECT_EQ(recorder->messages().size(), static_cast<std::size_t>(kThreads * kLines));

    std::ifstream in(file->currentLogFilePath());
    // Two words of date and time, then two spaces. One digit is enough for thread numbers 0 to 7,
    // and a to h are their eight letters.
    const std::regex form(R"(\S+ \S+  thread (\d) line (\d+) ([a-h]{64}))");
    std::map<int, int> nextLine;
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, form)) << line;
        const int t = std::stoi(match[1]);
        // Ties the letters to the number: a line of thread 2 must carry 64 times c, so a mix of
        // two lines shows up here.
        EXPECT_EQ(match[3].str(), std::string(64, 'a' + t));
        // Each thread's lines stay in the order it wrote them.
        EXPECT_EQ(std::stoi(match[2]), nextLine[t]++);
    }
    EXPECT_EQ(count, kThreads * kLines);

    // Each thread is told apart by its identifier.
    std::sort(threadIDs.begin(), threadIDs.end());
    // unique only compares neighbours, hence the sort. It returns the end when it finds no
    // duplicates.
    EXPECT_EQ(std::unique(threadIDs.begin(), threadIDs.end()), threadIDs.end());
}

}  // namespace
}  // namespace platform
