/*
 * Sorts one raw header line of an answer into a map, skipping what is malformed or over the
 * bounds.
 */
#include "platform/net/HTTPHeaderLine.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

void HTTPHeaderLine::add(std::string_view line, std::map<std::string, std::string>& headers) {
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear();
        return;
    }
    if (line.size() > kMaxLineBytes) return;
    // The first colon splits, so a value may hold more of them: "Age: 1:2" gives "age" and "1:2".
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view rawName = trimmed(line.substr(0, colon));
    if (rawName.empty()) return;
    std::string name(rawName);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // A full map still takes a new value for a name it holds; a repeated name keeps its last
    // value.
    if (headers.size() >= kMaxHeaders && headers.find(name) == headers.end()) return;
    headers[name] = std::string(trimmed(line.substr(colon + 1)));
}

}  // namespace platform
