/*
 * Looks up response headers without regard to case and extracts the charset, relying on the keys
 * of `headers` being lower case already.
 */
#include "platform/net/NSHTTPURLResponse.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// Taking unsigned char matters: std::tolower is undefined for negative char values.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::string NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& name) const {
    const auto found = headers.find(lower(name));
    return found == headers.end() ? std::string() : found->second;
}

std::string NSHTTPURLResponse::textEncodingName() const {
    const std::string type = lower(valueForHTTPHeaderField("content-type"));
    const auto at = type.find("charset=");
    if (at == std::string::npos) return {};
    // Skips the 8 characters of "charset=": from `text/html; charset="UTF-8"; a=b` this leaves
    // `"utf-8"; a=b`, which is cut at the semicolon and stripped to utf-8.
    std::string value = type.substr(at + 8);
    const auto end = value.find_first_of("; \t");
    if (end != std::string::npos) value = value.substr(0, end);
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    value.erase(std::remove(value.begin(), value.end(), '\''), value.end());
    return value;
}

}  // namespace platform
