/*
 * Picks the backend's base URL from the first non-empty source: the user default, the environment
 * variable, then the bundle's info key. With none set, baseURL answers kDefault.
 */
#include "platform/backend/BackendAddress.h"

#include <cstdlib>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"

namespace platform {

std::string BackendAddress::baseURL() {
    if (auto configured = configuredBaseURL()) return *configured;
    return kDefault;
}

std::optional<std::string> BackendAddress::configuredBaseURL() {
    std::string url = NSUserDefaults::standardUserDefaults()->stringForKey(kSettingKey).value_or("");
    if (url.empty()) {
        if (const char* override = std::getenv(kEnvironmentOverride)) url = override;
    }
    if (url.empty()) url = NSBundle::mainBundle().objectForInfoDictionaryKey(kInfoKey).stringOr();
    while (!url.empty() && url.back() == '/') url.pop_back();
    // A value of slashes only ends up empty here and counts as not configured.
    if (url.empty()) return std::nullopt;
    return url;
}

}  // namespace platform
