/*
 * Checks the app's log outputs: the rolling log file, the text joined for a crash report, and the
 * console. The fixture empties the process-wide logger list and sets a virtual clock around every
 * test, so logger counts and day changes depend on the test alone. The file test lets initLogging
 * register a logger, then moves the clock to see the file roll. The crash report test hands its
 * own files to crashReportLog, and the console tests read the logger list and captured stderr.
 */
#include "shell/LoggingSetup.h"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/log/DDLog.h"
#include "shell/PSDDFormatter.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

// Binary mode keeps the bytes as written. A path that cannot be opened gives an empty string, just
// as an empty file does.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LoggingSetupTest : public test::TestDevice {
protected:
    // The device comes first, because the tests ask DeviceFolder for paths; loggers left by
    // earlier code are dropped before the virtual time starts.
    void SetUp() override {
        TestDevice::SetUp();
        platform::DDLog::removeAllLoggers();
        platform::Clock::useVirtual(1.7e9);
    }
    // Undoes SetUp in reverse, so no logger outlives the clock and device it was used with.
    void TearDown() override {
        platform::DDLog::removeAllLoggers();
        platform::Clock::useReal();
        TestDevice::TearDown();
    }
};

TEST_F(LoggingSetupTest, InitLoggingAddsTheDailyOneMebibyteFileLogInTheDeviceLogFolder) {
    const auto logs = platform::DeviceFolder::caches() / "Logs";
    std::filesystem::create_directories(logs);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // initLogging looks at the folder.
    std::ofstream(logs / "kestrin.log") << "previous launch\n";

    const auto fileLogger = initLogging();
    ASSERT_TRUE(fileLogger);
    EXPECT_EQ(fileLogger->maximumFileSize(), 1048576u);
    EXPECT_EQ(fileLogger->rollingFrequency(), 86400.0);
    // The limit counts rolled files, not the current one: kestrin.1.log and kestrin.log stand side
    // by side below.
    EXPECT_EQ(fileLogger->maximumNumberOfLogFiles(), 1u);
    EXPECT_EQ(fileLogger->logsDirectory(), logs);
    const auto outputs = platform::DDLog::allLoggers();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0], fileLogger);
    // File lines keep the default form, not the console's.
    EXPECT_FALSE(fileLogger->logFormatter());

    // The launch starts a new file; the previous one is the one kept.
    EXPECT_EQ(readFile(logs / "kestrin.1.log"), "previous launch\n");
    EXPECT_EQ(readFile(fileLogger->currentLogFilePath()), "");

    DDLogWarn("launched");
    // The two spaces and the newline pin the message to the end of its line, whatever header the
    // default form puts before it.
    EXPECT_NE(readFile(fileLogger->currentLogFilePath()).find("  launched\n"), std::string::npos);

    // Exactly one rolling period, 24 * 60 * 60 seconds. The file with "launched" becomes
    // kestrin.1.log in place of the previous launch's, and no kestrin.2.log appears.
    platform::Clock::advance(86400);
    DDLogInfo("next day");
    EXPECT_NE(readFile(logs / "kestrin.1.log").find("  launched\n"), std::string::npos);
    EXPECT_EQ(readFile(logs / "kestrin.log").find("launched"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(logs / "kestrin.2.log"));
}

TEST_F(LoggingSetupTest, ACrashReportLogJoinsTheFilesOldestFirstAndKeepsTheNewestCharacters) {
    const auto folder = platform::DeviceFolder::caches() / "crash-logs";
    std::filesystem::create_directories(folder);
    auto file = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    };
    const auto older = file("older.log", "first\n");
    const auto newer = file("newer.log", "caf\xC3\xA9 \xE2\x82\xAC\n");  // "café €", 7 characters
    const auto empty = file("empty.log", "");
    // Both bytes are UTF-8 continuation bytes without a lead byte, so the expected log starts at
    // the space after them.
    const auto cut = file("cut.log", "\x82\xAC ok\n");  // the tail of a character cut off

    struct Case {
        std::vector<std::filesystem::path> files;
        std::size_t limit;
        std::optional<std::string> log;
    };
    // The two files join to 6 + 7 = 13 characters. Limit 4 leaves é, the space, € and the newline,
    // which take 7 bytes; limit 8 takes all of the newer file and the last newline of the older.
    const std::vector<Case> cases = {
        {{older, newer}, 100, std::string("first\ncaf\xC3\xA9 \xE2\x82\xAC\n")},
        // Cut on characters, never inside one.
        {{older, newer}, 4, std::string("\xC3\xA9 \xE2\x82\xAC\n")},
        {{older, newer}, 2, std::string("\xE2\x82\xAC\n")},
        {{older, newer}, 8, std::string("\ncaf\xC3\xA9 \xE2\x82\xAC\n")},
        {{cut}, 100, std::string(" ok\n")},
        // A missing file is left out; nothing to give is no log.
        {{folder / "missing.log", older}, 100, std::string("first\n")},
        {{empty}, 100, std::nullopt},
        {{}, 100, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(crashReportLog(c.files, c.limit), c.log) << c.limit;

    // A log far over the limit gives exactly the newest characters.
    const auto big = file("big.log", std::string(3 * 1024 * 1024, 'a') + std::string(3 * 1024 * 1024, 'z'));
    // Uses the default limit. The text is plain ASCII, so size() in bytes is also the count of
    // characters. An 'a' at the front shows that the limit reaches back past all 3 MiB of 'z'.
    const auto log = crashReportLog({big, older});
    ASSERT_TRUE(log);
    EXPECT_EQ(log->size(), kCrashReportLogCharacters);
    EXPECT_EQ(log->substr(log->size() - 7), "zfirst\n");
    EXPECT_EQ(log->front(), 'a');
}

TEST_F(LoggingSetupTest, AStoreBuildHasNoConsoleOutput) {
    EXPECT_FALSE(addConsoleLogging(true));
    EXPECT_TRUE(platform::DDLog::allLoggers().empty());
}

TEST_F(LoggingSetupTest, OtherBuildsAddAColouredConsoleWithTheAppLineForm) {
    const auto console = addConsoleLogging(false);
    ASSERT_TRUE(console);
    EXPECT_TRUE(console->colorsEnabled());
    EXPECT_TRUE(std::dynamic_pointer_cast<const PSDDFormatter>(console->logFormatter()));
    const auto outputs = platform::DDLog::allLoggers();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0], console);

    testing::internal::CaptureStderr();
    // Both statements share one line so that __LINE__ has the same value as the line number the
    // log macro records.
    const int line = __LINE__; DDLogInfo("console line");
    const std::string written = testing::internal::GetCapturedStderr();
    // After the thread's bracket come one space and five blanks, where an error line has "Err! ".
    // The pattern stops at ">" because a colour reset may follow it.
    EXPECT_NE(written.find(")      console line <" + std::to_string(line) + ">"), std::string::npos)
        << written;
}

}  // namespace
}  // namespace kestrin
