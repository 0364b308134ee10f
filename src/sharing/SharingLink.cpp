/*
 * Cuts a link into values by splitting at one separator after another; the plausibility checks are
 * separate and parse does not run them, so its values may be missing, empty or implausible.
 */
#include "sharing/SharingLink.h"

#include <algorithm>
#include <vector>

namespace kestrin {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        // Empty parts are kept: n separators give n + 1 parts, which the size checks in parse rely
        // on.
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::optional<SharingLink> SharingLink::parse(const std::string& url) {
    const auto parts = split(url, '/');
    if (parts.size() != 4 || parts[2] != "sharing") return std::nullopt;
    const auto request = split(parts[3], '?');
    if (request.size() != 2 || request[0] != "import") return std::nullopt;
    SharingLink link;
    for (const auto& piece : split(request[1], '&')) {
        const auto pair = split(piece, '=');
        // "mail=" still makes two parts and sets an empty string; "mail=a=b" makes three and is
        // skipped.
        if (pair.size() != 2) continue;
        if (pair[0] == "objectId") link.objectId = pair[1];
        else if (pair[0] == "mail") link.mail = pair[1];
        else if (pair[0] == "accessKey") link.accessKey = pair[1];
    }
    return link;
}

bool SharingLink::isPlausibleObjectId(const std::string& objectId) {
    return !objectId.empty() && objectId.size() <= 64 &&
           std::all_of(objectId.begin(), objectId.end(), [](unsigned char c) { return std::isalnum(c); });
}

bool SharingLink::isPlausibleMail(const std::string& mail) {
    // The count is needed because the character set alone would allow several "@" or none.
    return !mail.empty() && mail.size() <= 254 && std::count(mail.begin(), mail.end(), '@') == 1 &&
           mail.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._%+-@") ==
               std::string::npos;
}

}  // namespace kestrin
