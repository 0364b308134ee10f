#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Small text helpers of the item model.
namespace kestrin::TextFormat {

// The format with each "%@" replaced by the next argument, in order; "%@"s
// beyond the arguments stay as they are.
std::string fillFormat(std::string_view format, std::initializer_list<std::string_view> arguments);

// Every occurrence of `from` replaced by `to` (`from` must not be empty).
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

// The platform's boolean reading of a text: YES when its first non-blank
// character is one of "YyTt" or a digit 1 to 9 ("Y" is YES, "N" is NO).
bool boolValue(std::string_view text);

// Whether the text starts with the prefix (case-sensitive; an empty prefix never matches).
bool startsWith(std::string_view text, std::string_view prefix);

}  // namespace kestrin::TextFormat
