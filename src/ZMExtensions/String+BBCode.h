#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/NSRange.h"

// The scanning steps of the bold-markup reader.
namespace zm {

class BBCodeScanner;

// Removes the markers of the tag from `text` and answers the ranges (UTF-16
// units of the cleaned text) of the tagged spans, in the order of their
// opening markers. Each range is the first occurrence of the span's text in
// the cleaned text; a span whose text no longer occurs there gets location
// platform::NSNotFound and length 0. A text that lacks either marker (letter
// case and diacritics ignored) comes back unchanged with no range. Markers
// are found ignoring letter case but removed only where they match exactly.
std::vector<platform::NSRange> parseBBCode(std::string& text, const std::string& tagName);

// Skips to the next opening marker of the tag and moves over it; answers
// whether there was one.
bool scanBBCodeOpeningTag(BBCodeScanner& scanner, const std::string& tagName);
// Reads up to the next closing marker of the tag and moves over it; answers
// the text read, or nullopt when no closing marker follows or nothing stands
// before it.
std::optional<std::string> scanBBCodeClosingTag(BBCodeScanner& scanner, const std::string& tagName);

}  // namespace zm
