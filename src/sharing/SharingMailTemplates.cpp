/*
 * Chooses a mail template identifier for a language. The language is first reduced to a code of
 * the built-in table, then a user default stored under that code may replace the table's
 * identifier, provided it has the right shape.
 */
#include "sharing/SharingMailTemplates.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSUserDefaults.h"

namespace kestrin {

namespace {

// The first entry is the fallback for unknown codes, so "en" must stay in front.
constexpr std::array<std::pair<const char*, const char*>, 10> kBuiltIn{{
    {"en", "KSTMPLEN01"}, {"fr", "KSTMPLFR01"}, {"de", "KSTMPLDE01"}, {"es", "KSTMPLES01"}, {"it", "KSTMPLIT01"},
    {"ja", "KSTMPLJA01"}, {"ko", "KSTMPLKO01"}, {"pt", "KSTMPLPT01"}, {"ru", "KSTMPLRU01"}, {"zh", "KSTMPLZH01"},
}};

bool isIdentifier(const std::string& text) {
    // The parameter is unsigned char because isalnum is undefined for negative values.
    return text.size() == 10 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

}  // namespace

std::string SharingMailTemplates::builtInIdentifier(const std::string& code) {
    for (const auto& [language, identifier] : kBuiltIn) {
        if (code == language) return identifier;
    }
    return kBuiltIn[0].second;
}

std::string SharingMailTemplates::identifierForLanguage(const std::string& preferredLanguage) {
    std::string code = "en";
    for (const auto& [language, identifier] : kBuiltIn) {
        if (preferredLanguage == language) {
            code = language;
            break;
        }
    }
    // The code is one of the table's by now: "fr-CA" matches none, so it reads
    // "sharingMailTemplate_en".
    const auto setting = platform::NSUserDefaults::standardUserDefaults()->stringForKey(kSettingPrefix + code);
    return setting && isIdentifier(*setting) ? *setting : builtInIdentifier(code);
}

std::string SharingMailTemplates::preferredLanguage() {
    std::string tag = platform::NSLocale::currentLocaleIdentifier();
    // Turns a locale identifier such as "fr_CA" into the tag form "fr-CA".
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

}  // namespace kestrin
