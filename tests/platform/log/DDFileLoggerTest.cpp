/*
 * Drives a DDFileLogger against real files under the test's root(), with a virtual clock, so that
 * a roll by size, by age or by hand can be set off at an exact byte or second. Most tests build
 * the logger with makeLogger(), write lines, and read kestrin.log and kestrin.1.log straight from
 * disk. The folder outlives the logger, so a second logger on it plays the part of the next
 * launch. The clock is shared by the whole process and has to be put back after each test.
 */
#include "platform/log/DDFileLogger.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "tests/support/TestDevice.h"

namespace platform {
namespace {

// A path that cannot be opened gives an empty string, just as an empty file does. Binary mode
// keeps the line ends as they were written.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The newline that ends the text adds no empty last line: "a\nb\n" gives two lines, and an empty
// text gives none.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

DDLogMessage messageWithText(std::string text) {
    DDLogMessage message;
    message.flag = DDLogFlagInfo;
    message.message = std::move(text);
    message.line = 7;
    message.timestamp = Date::now();
    message.threadID = "1";
    return message;
}

// Writes the bare message text, so that file contents are exact.
class TextOnlyFormatter : public DDLogFormatter {
public:
    std::string formatLogMessage(const DDLogMessage& message) const override {
        return message.message;
    }
};

class DDFileLoggerTest : public kestrin::test::TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        Clock::useVirtual(1.7e9);
        // Built from root(), so it is set only after TestDevice::SetUp() has run.
        logsDirectory_ = root() / "logs";
    }
    void TearDown() override {
        // Without this the next test in the process would inherit the stopped clock.
        Clock::useReal();
        TestDevice::TearDown();
    }

    // The app's settings: 1 MiB, one day, one rolled file kept.
    std::shared_ptr<DDFileLogger> makeLogger() {
        auto logger = std::make_shared<DDFileLogger>(logsDirectory_);
        logger->setMaximumFileSize(1048576);
        logger->setRollingFrequency(86400);
        logger->setMaximumNumberOfLogFiles(1);
        logger->setLogFormatter(std::make_shared<TextOnlyFormatter>());
        return logger;
    }

    // The file names are spelled out here instead of being asked of the logger, so a change in its
    // naming scheme fails these tests. Index 1 is the file rolled last.
    std::filesystem::path current() const { return logsDirectory_ / "kestrin.log"; }
    std::filesystem::path archive(int index = 1) const {
        return logsDirectory_ / ("kestrin." + std::to_string(index) + ".log");
    }

    std::filesystem::path logsDirectory_;
};

TEST_F(DDFileLoggerTest, WritingPastTheMaximumSizeRollsAndKeepsOneOldFile) {
    auto logger = makeLogger();
    const std::string padding(1000, 'x');
    // About 3.5 MiB: several rolls.
    const int count = 3600;
    // From 1000 on, a line takes 1006 bytes: four digits, a space, 1000 x and the newline. At most
    // 1042 of them fit in 1048576 bytes, and the 3620490 bytes of the whole run need at least
    // three rolls.
    for (int i = 0; i < count; ++i) {
        logger->logMessage(messageWithText(std::to_string(i) + " " + padding));
    }

    // The limit of one counts rolled files only; the current file comes on top of it.
    EXPECT_FALSE(std::filesystem::exists(archive(2)));
    ASSERT_TRUE(std::filesystem::exists(archive(1)));
    EXPECT_LE(std::filesystem::file_size(current()), 1048576u);
    EXPECT_LE(std::filesystem::file_size(archive(1)), 1048576u);
    // Oldest first, so reading the files in this order gives the lines in the order they were
    // logged.
    EXPECT_EQ(logger->sortedLogFilePaths(), (std::vector<std::filesystem::path>{archive(1), current()}));

    // No line is cut or lost at the roll: the rolled file ends where the
    // current one starts, and the current one ends with the last line.
    const auto old = linesOf(readFile(archive(1)));
    const auto now = linesOf(readFile(current()));
    ASSERT_FALSE(old.empty());
    ASSERT_FALSE(now.empty());
    // The digits before the space, the space, then the full padding: a line that starts with "2085
    // " must be 4 + 1 + 1000 = 1005 characters long.
    for (const auto& line : old) EXPECT_EQ(line.size(), line.find(' ') + 1 + padding.size());
    // stoi stops at the space, so it reads just the counter at the front of the line.
    const int lastOld = std::stoi(old.back());
    EXPECT_EQ(std::stoi(now.front()), lastOld + 1);
    EXPECT_EQ(std::stoi(now.back()), count - 1);
}

TEST_F(DDFileLoggerTest, TheNextLineAfterTheRollingFrequencyGoesToANewFile) {
    auto logger = makeLogger();
    logger->logMessage(messageWithText("first"));
    // One second short of the day, so "second" still joins "first".
    Clock::advance(86399);
    logger->logMessage(messageWithText("second"));
    EXPECT_FALSE(std::filesystem::exists(archive(1)));

    // Now the file is exactly 86400 s old, and that is enough: the limit itself already rolls.
    Clock::advance(1);
    logger->logMessage(messageWithText("third"));
    // Read with the logger still open and without flush(), so a line must be on disk by the time
    // logMessage returns.
    EXPECT_EQ(readFile(archive(1)), "first\nsecond\n");
    EXPECT_EQ(readFile(current()), "third\n");

    // A second day rolls again, and still only one old file is kept.
    Clock::advance(86400 * 3);
    logger->logMessage(messageWithText("fourth"));
    // Three days without a line cause one roll, not three. Further rolls would have replaced
    // "third" with an empty file.
    EXPECT_EQ(readFile(archive(1)), "third\n");
    EXPECT_EQ(readFile(current()), "fourth\n");
    EXPECT_FALSE(std::filesystem::exists(archive(2)));
}

TEST_F(DDFileLoggerTest, ARollBySizeStartsTheAgeOfTheNewFile) {
    auto logger = makeLogger();
    logger->setMaximumFileSize(100);
    logger->logMessage(messageWithText("day one"));
    Clock::advance(80000);
    // 8 + 94 bytes pass the maximum of 100: a roll by size. The 6 bytes of
    // "later" still fit beside the 94.
    logger->logMessage(messageWithText(std::string(93, 'y')));
    // At 80000 s the first file is still younger than a day, so only its size can have rolled it.
    ASSERT_EQ(readFile(archive(1)), "day one\n");

    // 90000 s after the first file was opened, but only 10000 s after the
    // roll: the current file is kept.
    Clock::advance(10000);
    logger->logMessage(messageWithText("later"));
    EXPECT_EQ(readFile(archive(1)), "day one\n");
    // The file now holds 94 + 6 = 100 bytes, exactly the maximum, which is still allowed.
    EXPECT_EQ(readFile(current()), std::string(93, 'y') + "\nlater\n");
}

TEST_F(DDFileLoggerTest, RollingAtSetUpStartsEachLaunchInANewFile) {
    {
        // Each block destroys its logger at the closing brace, as the end of a launch would, and
        // leaves the files for the next one.
        auto firstLaunch = makeLogger();
        firstLaunch->rollLogFile();
        firstLaunch->logMessage(messageWithText("launch one"));
    }
    {
        auto secondLaunch = makeLogger();
        secondLaunch->rollLogFile();
        EXPECT_EQ(readFile(archive(1)), "launch one\n");
        EXPECT_EQ(readFile(current()), "");
        secondLaunch->logMessage(messageWithText("launch two"));
        EXPECT_EQ(readFile(current()), "launch two\n");
    }
    {
        // A launch that logged nothing leaves an empty file: rolling it must
        // not push the last real log out.
        auto silentLaunch = makeLogger();
        silentLaunch->rollLogFile();
    }
    // The silent launch's roll moved "launch two" to the archive and left an empty current file.
    // Two more rolls of that empty file must change nothing; moving it even once would overwrite
    // the only archive.
    auto fourthLaunch = makeLogger();
    fourthLaunch->rollLogFile();
    fourthLaunch->rollLogFile();
    EXPECT_EQ(readFile(archive(1)), "launch two\n");
    EXPECT_EQ(readFile(current()), "");
}

TEST_F(DDFileLoggerTest, ChangingASettingKeepsTheCurrentFileAndItsAge) {
    auto logger = makeLogger();
    logger->logMessage(messageWithText("one"));
    Clock::advance(86000);
    logger->setMaximumFileSize(2 * 1048576);
    logger->logMessage(messageWithText("two"));
    EXPECT_FALSE(std::filesystem::exists(archive(1)));
    // 86000 + 400 = 86400 s since "one". Had the setter restarted the age, the file would be 400 s
    // old here and "three" would join it.
    Clock::advance(400);
    logger->logMessage(messageWithText("three"));
    EXPECT_EQ(readFile(archive(1)), "one\ntwo\n");
    EXPECT_EQ(readFile(current()), "three\n");
}

TEST_F(DDFileLoggerTest, DefaultsToTheDeviceLogFolderAndTheDefaultLineForm) {
    auto logger = std::make_shared<DDFileLogger>();
    EXPECT_EQ(logger->logsDirectory(), DeviceFolder::caches() / "Logs");
    // Spells the path out from root(), so the check does not rest on DeviceFolder alone.
    EXPECT_EQ(logger->logsDirectory(), root() / "device" / "Library" / "Caches" / "Logs");

    logger->logMessage(messageWithText("hello"));
    const auto lines = linesOf(readFile(logger->currentLogFilePath()));
    ASSERT_EQ(lines.size(), 1u);
    // Only the shape is checked, not the digits, so the time zone of the machine does not matter.
    // Milliseconds follow a colon, and two spaces come before the text.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3}  hello)")))
        << lines[0];
}

TEST_F(DDFileLoggerTest, AFolderThatCannotBeWrittenLosesLinesWithoutCrashing) {
    std::filesystem::create_directories(root());
    // A plain file stands where the parent folder should be, so "Logs" cannot be created below it.
    // The temporary stream closes at the end of the statement, before the logger is built.
    std::ofstream(root() / "blocker") << "not a folder";
    DDFileLogger logger(root() / "blocker" / "Logs");

    // Capturing starts after the constructor, so the one report counted below has to come from the
    // calls that follow.
    testing::internal::CaptureStderr();
    logger.rollLogFile();
    logger.logMessage(messageWithText("lost"));
    logger.logMessage(messageWithText("lost too"));
    logger.flush();
    const std::string reported = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(logger.sortedLogFilePaths().empty());
    // Said once, not once per line.
    EXPECT_EQ(linesOf(reported).size(), 1u) << reported;
}

}  // namespace
}  // namespace platform
