#pragma once

#include <optional>
#include <string>

namespace platform {

// The current locale of the simulated device: the identifier set here (tests,
// the terminal), else the one of the environment (LC_ALL, LC_MESSAGES, then
// LANG, such as "pt_BR.UTF-8"), else "en_US". Callable from any thread.
class NSLocale {
public:
    // The identifier, without an encoding or modifier ("pt_BR").
    static std::string currentLocaleIdentifier();
    // The language code of the current locale, in lower case ("pt").
    static std::string currentLanguageCode();
    // Sets the identifier ("fr_FR", "pt-BR"); nullopt returns to the environment.
    static void setCurrentLocaleIdentifier(std::optional<std::string> identifier);
    // The language code of an identifier: the letters before the first "_",
    // "-", "." or "@", in lower case; "en" for "C", "POSIX" and empty texts.
    static std::string languageCodeOf(const std::string& identifier);
};

}  // namespace platform
