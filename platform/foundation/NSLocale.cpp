/*
 * Answers the locale from a process-wide override or, without one, from the environment, read
 * afresh at each call. The language code is cut from that same identifier.
 */
#include "platform/foundation/NSLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex& localeMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold localeMutex() while they use the returned reference.
std::optional<std::string>& chosenIdentifier() {
    static std::optional<std::string> identifier;
    return identifier;
}

bool isNeutral(const std::string& identifier) {
    return identifier.empty() || identifier == "C" || identifier == "POSIX" || identifier.rfind("C.", 0) == 0;
}

std::string environmentIdentifier() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable set to empty text counts as unset, so the next name is tried.
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

std::string NSLocale::currentLocaleIdentifier() {
    std::string identifier;
    {
        std::lock_guard lock(localeMutex());
        if (chosenIdentifier()) identifier = *chosenIdentifier();
    }
    // An override of empty text also falls back to the environment.
    if (identifier.empty()) identifier = environmentIdentifier();
    if (isNeutral(identifier)) return "en_US";
    // "pt_BR.UTF-8" is cut at index 5; with neither mark, npos keeps the whole text.
    const auto end = identifier.find_first_of(".@");
    return identifier.substr(0, end);
}

std::string NSLocale::currentLanguageCode() { return languageCodeOf(currentLocaleIdentifier()); }

void NSLocale::setCurrentLocaleIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(localeMutex());
    chosenIdentifier() = std::move(identifier);
}

std::string NSLocale::languageCodeOf(const std::string& identifier) {
    if (isNeutral(identifier)) return "en";
    std::string code = identifier.substr(0, identifier.find_first_of("_-.@"));
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    // "_BR" has nothing before its separator, so it answers "en".
    return code.empty() ? "en" : code;
}

}  // namespace platform
