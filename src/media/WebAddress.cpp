/*
 * Parses the address, rejects it without a non-empty host, then compares the lowercased scheme, so
 * "HTTPS" passes and "ftp" does not.
 */
#include "media/WebAddress.h"

#include <algorithm>
#include <cctype>

#include "common/URLParts.h"

namespace kestrin {

bool WebAddress::isWeb(const std::string& url) {
    const auto parts = URLParts::parse(url);
    if (!parts || !parts->host || parts->host->empty()) return false;
    std::string scheme = parts->scheme;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

}  // namespace kestrin
