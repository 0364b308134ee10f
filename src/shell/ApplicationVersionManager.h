#pragma once

#include <string>

namespace kestrin {

// Which edition of the product runs, told by the bundle identifier in the
// main bundle's information dictionary. Nothing is cached: each answer is
// computed on every call. Thread-safe (the bundle is read-only once loaded).
class ApplicationVersionManager {
public:
    // The bundle identifier of this edition (the one in the app's Info.plist,
    // which also names the standard user defaults) and its analytics source name.
    static constexpr const char* kKestrinBundleIdentifier = "com.tarsell.kestrin";
    static constexpr const char* kKestrinAnalyticsSource = "kestrin-iOS";
    // The source name when no known edition runs (spelled so on purpose:
    // reports already collected under this name are grouped by it).
    static constexpr const char* kUnknownAnalyticsSource = "unkown-source";

    ApplicationVersionManager() = delete;

    // YES when "CFBundleIdentifier" equals kKestrinBundleIdentifier exactly
    // (case-sensitive); NO when it is missing or not a text.
    static bool isKestrin();
    // The desktop edition is never this build: always NO.
    static bool isKestrinDesktop();
    // kKestrinAnalyticsSource when isKestrin(), else kUnknownAnalyticsSource.
    static std::string gaSourceForApp();
};

}  // namespace kestrin
