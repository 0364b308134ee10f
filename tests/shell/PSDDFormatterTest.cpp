/*
 * Checks the text form of a console log line and the environment variable that turns its colours
 * on. Messages are built with a fixed local time, line number and thread, so whole lines can be
 * compared. The fixture clears XcodeColors before a test and restores it afterwards; in between,
 * the tests set it through setColors before they format a line. The variable belongs to the whole
 * process, so these tests cannot run side by side in threads.
 */
#include "shell/PSDDFormatter.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// Sets or removes "XcodeColors" for one test and puts the old value back.
class XcodeColorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because the pointer from getenv may become invalid once the
        // environment is changed.
        if (const char* value = std::getenv("XcodeColors")) saved_ = value;
        unsetenv("XcodeColors");
    }
    void TearDown() override {
        if (saved_) {
            setenv("XcodeColors", saved_->c_str(), 1);
        } else {
            unsetenv("XcodeColors");
        }
    }

    // No value removes the variable, while an empty string sets it to empty; the two are separate
    // cases below.
    static void setColors(const std::optional<std::string>& value) {
        if (value) {
            setenv("XcodeColors", value->c_str(), 1);
        } else {
            unsetenv("XcodeColors");
        }
    }

private:
    // Empty when the variable was not set at the start, so TearDown removes it and does not set it
    // to "".
    std::optional<std::string> saved_;
};

// 5 March 2024, 14:07:09.042 in the local time zone, whatever it is.
platform::Date fixedLocalDate() {
    // Years count from 1900 and months from 0, so 2024 is 124 and March is 2. With tm_isdst at -1,
    // mktime works out itself whether summer time applies.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // mktime gives whole seconds, so the 42 milliseconds are added as a fraction.
    return platform::Date::fromTimeIntervalSince1970(static_cast<double>(seconds) + 0.042);
}

platform::DDLogMessage messageWith(platform::DDLogFlag flag) {
    platform::DDLogMessage message;
    message.flag = flag;
    message.message = "Store opened";
    message.line = 42;
    message.timestamp = fixedLocalDate();
    message.threadID = "4711";
    return message;
}

using IsXcodeColorsEnabledTest = XcodeColorsTest;

// Other case, a trailing space and an empty value all count as off, so the whole string has to be
// equal.
TEST_F(IsXcodeColorsEnabledTest, OnlyTheExactValueYESTurnsColoursOn) {
    const struct {
        std::optional<std::string> value;
        bool enabled;
    } cases[] = {
        {std::nullopt, false}, {"YES", true}, {"yes", false}, {"Yes", false},
        {"YES ", false},       {"", false},   {"1", false},   {"NO", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(missing)"));
        setColors(c.value);
        EXPECT_EQ(IsXcodeColorsEnabled(), c.enabled);
    }
}

using PSDDFormatterTest = XcodeColorsTest;

TEST_F(PSDDFormatterTest, LineFormByFlagAndColours) {
    // A colon, not a point, stands before the milliseconds. The prefix comes before the colour
    // code and so keeps the terminal's own colour.
    const std::string prefix = "2024-03-05 14:07:09:042(4711) ";
    const std::string esc = "\033";
    // The level takes five columns: "Err! ", "Warn ", "Verb " or five blanks for info, which keeps
    // the messages aligned. Debug and verbose share one word. Info, debug and verbose lines get no
    // colour code, yet still end with the reset when colours are on.
    const struct {
        platform::DDLogFlag flag;
        std::optional<std::string> colors;
        std::string line;
    } cases[] = {
        // Without colours: the level words alone, nothing after the line number.
        {platform::DDLogFlagError, std::nullopt, prefix + "Err! Store opened <42>"},
        {platform::DDLogFlagWarning, std::nullopt, prefix + "Warn Store opened <42>"},
        {platform::DDLogFlagInfo, std::nullopt, prefix + "     Store opened <42>"},
        {platform::DDLogFlagDebug, std::nullopt, prefix + "Verb Store opened <42>"},
        {platform::DDLogFlagVerbose, std::nullopt, prefix + "Verb Store opened <42>"},
        // "yes" in lower case is not YES.
        {platform::DDLogFlagError, "yes", prefix + "Err! Store opened <42>"},
        {platform::DDLogFlagWarning, "yes", prefix + "Warn Store opened <42>"},
        // With colours: errors red, warnings magenta, every line ends with the reset.
        {platform::DDLogFlagError, "YES", prefix + esc + "[0;31mErr! Store opened <42>" + esc + "[0m"},
        {platform::DDLogFlagWarning, "YES", prefix + esc + "[0;35mWarn Store opened <42>" + esc + "[0m"},
        {platform::DDLogFlagInfo, "YES", prefix + "     Store opened <42>" + esc + "[0m"},
        {platform::DDLogFlagDebug, "YES", prefix + "Verb Store opened <42>" + esc + "[0m"},
        {platform::DDLogFlagVerbose, "YES", prefix + "Verb Store opened <42>" + esc + "[0m"},
    };
    const PSDDFormatter formatter;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << ", XcodeColors "
                                        << c.colors.value_or("(missing)"));
        setColors(c.colors);
        EXPECT_EQ(formatter.formatLogMessage(messageWith(c.flag)), c.line);
    }
}

TEST_F(PSDDFormatterTest, ColoursFollowTheEnvironmentFromLineToLine) {
    // One formatter serves both lines, so a setting read once and kept would fail the second
    // check.
    const PSDDFormatter formatter;
    setColors("YES");
    EXPECT_NE(formatter.formatLogMessage(messageWith(platform::DDLogFlagError)).find('\033'),
              std::string::npos);
    setColors(std::nullopt);
    EXPECT_EQ(formatter.formatLogMessage(messageWith(platform::DDLogFlagError)).find('\033'),
              std::string::npos);
}

TEST_F(PSDDFormatterTest, DateKeepsLeadingZerosAndMilliseconds) {
    const PSDDFormatter formatter;
    const struct {
        double fraction;
        const char* milliseconds;
    } cases[] = {{0.0, "000"}, {0.001, "001"}, {0.5, "500"}, {0.999, "999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        auto message = messageWith(platform::DDLogFlagInfo);
        // Takes the 42 milliseconds off again before adding the case's own: 0.5 becomes a step of
        // 0.458. A double of this size holds fractions only approximately, so 0.001 may lie just
        // under the millisecond and still has to print as "001".
        message.timestamp = fixedLocalDate().dateByAddingTimeInterval(c.fraction - 0.042);
        const std::string line = formatter.formatLogMessage(message);
        // The date, time and colon take 20 characters and the milliseconds 3.
        EXPECT_EQ(line.substr(0, 23), std::string("2024-03-05 14:07:09:") + c.milliseconds);
    }
}

}  // namespace
}  // namespace kestrin
