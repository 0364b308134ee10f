/*
 * Pins down how a locale identifier is cut to a lower-case language code, and how a chosen
 * identifier is tidied before it is read back.
 */
#include "platform/foundation/NSLocale.h"

#include <gtest/gtest.h>

namespace {

using platform::NSLocale;

TEST(NSLocaleTest, LanguageCodeOfIdentifiers) {
    const std::pair<const char*, const char*> cases[] = {
        {"pt_BR", "pt"}, {"pt-BR", "pt"}, {"pt_BR.UTF-8", "pt"}, {"FR_fr", "fr"}, {"de@euro", "de"},
        {"en", "en"},    {"C", "en"},     {"POSIX", "en"},       {"C.UTF-8", "en"}, {"", "en"},
    };
    for (const auto& [identifier, code] : cases) {
        SCOPED_TRACE(identifier);
        EXPECT_EQ(NSLocale::languageCodeOf(identifier), code);
    }
}

TEST(NSLocaleTest, ChosenIdentifierWinsOverTheEnvironment) {
    // The encoding is dropped from a chosen identifier: pt_BR.UTF-8 is read back as pt_BR.
    NSLocale::setCurrentLocaleIdentifier("pt_BR.UTF-8");
    EXPECT_EQ(NSLocale::currentLocaleIdentifier(), "pt_BR");
    EXPECT_EQ(NSLocale::currentLanguageCode(), "pt");
    NSLocale::setCurrentLocaleIdentifier("C");
    EXPECT_EQ(NSLocale::currentLocaleIdentifier(), "en_US");
    EXPECT_EQ(NSLocale::currentLanguageCode(), "en");
    // The choice is shared by the whole process, so it is cleared for later tests.
    NSLocale::setCurrentLocaleIdentifier(std::nullopt);
}

}  // namespace
