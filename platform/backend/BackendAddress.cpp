#include "platform/backend/BackendAddress.h"

#include <cstdlib>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"

namespace platform {

std::string BackendAddress::baseURL() {
    std::string url = NSUserDefaults::standardUserDefaults()->stringForKey(kSettingKey).value_or("");
    if (url.empty()) {
        if (const char* override = std::getenv(kEnvironmentOverride)) url = override;
    }
    if (url.empty()) url = NSBundle::mainBundle().objectForInfoDictionaryKey(kInfoKey).stringOr();
    if (url.empty()) url = kDefault;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace platform
