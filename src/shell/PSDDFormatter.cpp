/*
 * Builds one console line per log message: date, thread, level word, text and source line number.
 * levelWord picks the word and may open a colour, which formatLogMessage closes at the end of the
 * line.
 */
#include "shell/PSDDFormatter.h"

#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace kestrin {
namespace {

constexpr const char* kColorsEnvironmentVariable = "XcodeColors";
constexpr const char* kErrorColor = "\033[0;31m";
constexpr const char* kWarningColor = "\033[0;35m";
constexpr const char* kColorReset = "\033[0m";

std::string levelWord(platform::DDLogFlag flag) {
    switch (flag) {
        case platform::DDLogFlagError:
            // The colour opens before the word and stays on until the final reset, so the message
            // is tinted as well.
            return IsXcodeColorsEnabled() ? std::string(kErrorColor) + "Err!" : "Err!";
        case platform::DDLogFlagWarning:
            return IsXcodeColorsEnabled() ? std::string(kWarningColor) + "Warn" : "Warn";
        case platform::DDLogFlagInfo:
            // Four spaces, as wide as the other level words, keep the messages aligned.
            return "    ";
        default:
            return "Verb";
    }
}

}  // namespace

bool IsXcodeColorsEnabled() {
    const char* value = std::getenv(kColorsEnvironmentVariable);
    return value != nullptr && std::strcmp(value, "YES") == 0;
}

PSDDFormatter::PSDDFormatter() : dateFormatter_("yyyy-MM-dd HH:mm:ss:SSS") {}

std::string PSDDFormatter::formatLogMessage(const platform::DDLogMessage& message) const {
    // Colours are asked for on every line, so they follow the environment.
    std::string level = levelWord(message.flag);
    // With colours on, the reset also ends lines that opened no colour, such as info lines.
    const char* reset = IsXcodeColorsEnabled() ? kColorReset : "";
    return fmt::format("{}({}) {} {} <{}>{}", dateFormatter_.stringFromDate(message.timestamp),
                       message.threadID, level, message.message, message.line, reset);
}

}  // namespace kestrin
