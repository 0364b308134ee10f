/*
 * Looks a field up by a linear walk; equal sizes are required first, so "Content" does not match
 * "Content-Length".
 */
#include "platform/net/HTTPRequestHead.h"

#include <strings.h>

namespace platform {

std::optional<std::string> HTTPRequestHead::headerValue(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        if (field.size() == name.size() && strncasecmp(field.c_str(), name.c_str(), name.size()) == 0) return value;
    }
    return std::nullopt;
}

}  // namespace platform
