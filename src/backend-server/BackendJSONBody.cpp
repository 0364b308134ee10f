/*
 * Turns a request body into a JSON object by first scanning its text for excessive nesting and
 * then giving it to the library's parser.
 */
#include "backend-server/BackendJSONBody.h"

namespace kestrin::backend {

std::optional<nlohmann::json> BackendJSONBody::parseObject(std::string_view body) {
    if (body.size() > kMaxBytes) return std::nullopt;
    // The nesting is checked before any value is built.
    int depth = 0;
    // Brackets inside a string are text, not nesting, and an escaped quote does not end the
    // string.
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) return std::nullopt;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    // With exceptions off, malformed text gives a discarded value.
    nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

}  // namespace kestrin::backend
