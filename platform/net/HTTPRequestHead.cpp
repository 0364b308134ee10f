#include "platform/net/HTTPRequestHead.h"

#include <strings.h>

namespace platform {

std::optional<std::string> HTTPRequestHead::headerValue(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        if (field.size() == name.size() && strncasecmp(field.c_str(), name.c_str(), name.size()) == 0) return value;
    }
    return std::nullopt;
}

bool HTTPRequestHead::keepAlive() const {
    const auto connection = headerValue("Connection");
    if (connection && strcasecmp(connection->c_str(), "close") == 0) return false;
    if (versionMinor == 0) return connection && strcasecmp(connection->c_str(), "keep-alive") == 0;
    return true;
}

}  // namespace platform
