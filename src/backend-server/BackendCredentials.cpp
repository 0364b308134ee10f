#include "backend-server/BackendCredentials.h"

#include <strings.h>

namespace kestrin::backend {

namespace {

bool sameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// Takes one credential field into the slot; false when it is malformed or the slot is taken.
bool take(const std::string& value, std::optional<BackendSecret>& slot) {
    if (slot) return false;
    slot = BackendSecret::fromHex(value);
    return slot.has_value();
}

}  // namespace

std::optional<BackendCredentials> BackendCredentials::parse(
    const std::vector<std::pair<std::string, std::string>>& headers) {
    BackendCredentials credentials;
    for (const auto& [name, value] : headers) {
        if (sameName(name, kWriteSecretHeader)) {
            if (!take(value, credentials.writeSecret_)) return std::nullopt;
        } else if (sameName(name, kKeyProofHeader)) {
            if (!take(value, credentials.keyProof_)) return std::nullopt;
        }
    }
    return credentials;
}

}  // namespace kestrin::backend
