#pragma once

#include <cstddef>
#include <string>

namespace kestrin::test {

// The nesting of the hostile property list another device may write: far
// past any reader's depth bound, and deep enough that a recursive parse or
// free stops the process.
inline constexpr std::size_t kHostileNesting = 200000;

// An XML property list of `levels` arrays nested in one another, well formed.
inline std::string deepPropertyList(std::size_t levels = kHostileNesting) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    text.reserve(text.size() + levels * 15 + 16);
    for (std::size_t i = 0; i < levels; ++i) text += "<array>";
    for (std::size_t i = 0; i < levels; ++i) text += "</array>";
    text += "</plist>\n";
    return text;
}

}  // namespace kestrin::test
