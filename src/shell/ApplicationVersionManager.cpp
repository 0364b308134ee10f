/*
 * Compares the main bundle's identifier with the one known edition and derives the analytics
 * source name from that same check, so the two answers follow one rule.
 */
#include "shell/ApplicationVersionManager.h"

#include "platform/foundation/NSBundle.h"

namespace kestrin {

bool ApplicationVersionManager::isKestrin() {
    const std::string* identifier = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleIdentifier").string();
    return identifier && *identifier == kKestrinBundleIdentifier;
}

bool ApplicationVersionManager::isKestrinDesktop() { return false; }

std::string ApplicationVersionManager::gaSourceForApp() {
    return isKestrin() ? kKestrinAnalyticsSource : kUnknownAnalyticsSource;
}

}  // namespace kestrin
