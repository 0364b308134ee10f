#pragma once

#include <string>

namespace kestrin {

// The backend's mail templates, one per language: settings
// "sharingMailTemplate_<code>" over built-in identifiers of ten letters and
// digits, for "en", "fr", "de", "es", "it", "ja", "ko", "pt", "ru" and "zh".
class SharingMailTemplates {
public:
    static constexpr const char* kSettingPrefix = "sharingMailTemplate_";

    // The identifier for the first preferred language, compared whole and
    // case-sensitively with the codes; any other language gets "en"'s.
    static std::string identifierForLanguage(const std::string& preferredLanguage);
    // The built-in identifier of a code ("en"'s for an unknown one).
    static std::string builtInIdentifier(const std::string& code);
    // The device's first preferred language ("fr", "fr-CA", ...).
    static std::string preferredLanguage();
};

}  // namespace kestrin
