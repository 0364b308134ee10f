#pragma once

#include <map>
#include <optional>
#include <string>

// Helpers over URL texts.
namespace Utils {

// The query parameters of a URL text. The query is the text after the first
// "?" and before any "#" (a "?" inside the fragment does not count); it is
// split at "&", each pair at its first "=", then name and value are
// percent-decoded, so an escaped "&" or "=" stays inside its value. A later
// pair wins over an earlier one of the same name; a pair without "=", or whose
// escapes do not decode to UTF-8, is skipped. nullopt when there is no query.
std::optional<std::map<std::string, std::string>> queryDictionary(const std::string& url);

// PercentCodec::decodeStrict, and nullopt for a result that is not UTF-8.
// "+" is kept: it is not a space in a URL.
std::optional<std::string> percentDecoded(const std::string& text);

}  // namespace Utils
