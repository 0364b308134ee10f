/*
 * Writes and reads the callback URL that carries the answer to a link request. parse works in two
 * steps: it splits the query into unique key and value pairs, then accepts known keys with plain
 * values and checks that the set fits the action. A single deviation refuses the whole URL, so a
 * caller never gets a half-filled answer.
 */
#include "platform/dropbox/DropboxCallbackURL.h"

#include <map>

#include "platform/dropbox/DropboxPath.h"

namespace platform {

namespace {

// Letters, digits and '-' only: the values the service issues.
bool isPlainValue(const std::string& text) {
    if (text.empty() || text.size() > 256) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace

std::string DropboxCallbackURL::text(const std::string& appKey) const {
    // Nothing is escaped here, so the fields must already be plain values that parse would accept.
    std::string url = "db-" + appKey + "://1/" + (allowed ? "connect" : "cancel") + "?state=" + state;
    if (allowed) url += "&uid=" + userID + "&credential=" + credential;
    return url;
}

std::optional<DropboxCallbackURL> DropboxCallbackURL::parse(const std::string& url, const std::string& appKey) {
    const std::string scheme = "db-" + DropboxPath::lowercase(appKey) + "://1/";
    if (url.size() < scheme.size() || DropboxPath::lowercase(url.substr(0, scheme.size())) != scheme)
        return std::nullopt;
    const auto rest = url.substr(scheme.size());
    const auto question = rest.find('?');
    if (question == std::string::npos) return std::nullopt;
    const auto action = rest.substr(0, question);
    if (action != "connect" && action != "cancel") return std::nullopt;
    std::map<std::string, std::string> query;
    std::size_t start = question + 1;
    // The bound includes rest.size(), so an empty last pair is still examined and refused for its
    // missing '=': "cancel?" has size 7 and starts at 7, and a trailing '&' ends the same way.
    while (start <= rest.size()) {
        const auto end = rest.find('&', start);
        const auto pair = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto equals = pair.find('=');
        if (equals == std::string::npos) return std::nullopt;
        // emplace does not replace an existing key, so a repeated "state" is refused rather than
        // one of the two being chosen.
        if (!query.emplace(pair.substr(0, equals), pair.substr(equals + 1)).second) return std::nullopt;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    DropboxCallbackURL callback;
    callback.allowed = action == "connect";
    for (const auto& [key, value] : query) {
        // A percent escape or a second '=' fails here, which is why no value needs decoding.
        if (!isPlainValue(value)) return std::nullopt;
        if (key == "state") callback.state = value;
        else if (key == "uid") callback.userID = value;
        else if (key == "credential") callback.credential = value;
        else return std::nullopt;
    }
    if (callback.state.empty()) return std::nullopt;
    if (callback.allowed && (callback.userID.empty() || callback.credential.empty())) return std::nullopt;
    if (!callback.allowed && (!callback.userID.empty() || !callback.credential.empty())) return std::nullopt;
    return callback;
}

}  // namespace platform
