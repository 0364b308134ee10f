/*
 * Derives a response's media type from its headers, matching the header's name in any letter case.
 */
#include "platform/webkit/WebRequest.h"

#include <algorithm>
#include <cctype>

namespace platform {

std::string WebResponse::mimeType() const {
    for (const auto& [name, value] : headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower != "content-type") continue;
        // Without a semicolon find gives npos and substr keeps the whole value; "Text/HTML ;
        // charset=utf-8" ends as "text/html".
        std::string type = value.substr(0, value.find(';'));
        while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
        std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
        return type;
    }
    return "";
}

}  // namespace platform
