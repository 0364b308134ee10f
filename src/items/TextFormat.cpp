/*
 * Text helpers that keep no state: filling and replacing return a new string built in one forward
 * pass, while the two tests only read their input.
 */
#include "items/TextFormat.h"

namespace kestrin::TextFormat {

std::string fillFormat(std::string_view format, std::initializer_list<std::string_view> arguments) {
    std::string out;
    auto next = arguments.begin();
    size_t i = 0;
    while (i < format.size()) {
        // compare stops at the end of the format, so a lone final "%" is copied as it is.
        if (next != arguments.end() && format.compare(i, 2, "%@") == 0) {
            out.append(*next++);
            i += 2;
        } else {
            out.push_back(format[i++]);
        }
    }
    return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Stepping past the inserted text ends the loop even when `to` contains `from`: "a" to
        // "aa" turns "aa" into "aaaa".
        at += to.size();
    }
    return text;
}

bool boolValue(std::string_view text) {
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace kestrin::TextFormat
