#pragma once

#include <optional>
#include <string>

namespace zm {

// The tags of the bold-markup reader, by their raw value: the text inside the
// square brackets of their markers ("[b]" ... "[/b]").
enum class BBCodeTag { Bold };

// The raw value of a tag: "b" for Bold.
std::string rawValue(BBCodeTag tag);
// The tag of a raw value, compared exactly ("B" gives nullopt).
std::optional<BBCodeTag> bbcodeTagFromRawValue(const std::string& rawValue);

// The markers around a tagged span: "[" + name + "]" and "[/" + name + "]".
std::string bbcodeOpeningMarker(const std::string& tagName);
std::string bbcodeClosingMarker(const std::string& tagName);

}  // namespace zm
