/*
 * Wraps reads of the standard defaults so that the caller's fallback applies only when nothing is
 * stored under the key.
 */
#include "settings/NSUserDefaults+util.h"

#include "platform/foundation/NSUserDefaults.h"

namespace util {

bool boolForKeyWithDefaultValue(const std::string& key, bool defaultValue) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Presence is tested first because a plain boolean read cannot tell a stored NO from an absent
    // key.
    if (!defaults->hasStoredValue(key)) return defaultValue;
    return defaults->boolForKey(key);
}

platform::Value objectForKeyWithDefaultValue(const std::string& key, const platform::Value& defaultValue) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (!defaults->hasStoredValue(key)) return defaultValue;
    return defaults->objectForKey(key);
}

}  // namespace util
