/*
 * Checks the email and phone patterns and the functions built on them, using tables of accepted
 * and rejected texts. The three phone checks run over the same rows, which shows where the general
 * form and the two French forms part. The conversion to international form is tested last and
 * answers nullopt when it cannot convert.
 */
#include "ZMExtensions/String+Validation.h"

#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(StringValidationTest, PatternsHaveTheirDocumentedLengths) {
    // The fixed lengths catch a character lost or doubled in a pattern, for instance by a wrong
    // escape in its literal.
    EXPECT_EQ(std::strlen(zm::kEmailPattern), 50u);
    EXPECT_EQ(std::strlen(zm::kPhonePattern), 13u);
    EXPECT_EQ(std::strlen(zm::kInternationalFrenchPhonePattern), 14u);
    EXPECT_EQ(std::strlen(zm::kFrenchPhonePattern), 10u);
}

TEST(StringValidationTest, EmailAddressMustMatchWholly) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"ann@example.com", true},
        {"first.last+tag@mail.example.org", true},
        {"a_b%c-d@sub-domain.example.info", true},
        {"ANN@EXAMPLE.FR", true},
        {"ann@example.museum", false},  // the top-level name has 2 to 4 letters
        {"ann@example", false},
        {"ann.example.com", false},
        {"@example.com", false},
        {"ann@exa mple.com", false},
        {" ann@example.com", false},  // the whole text must match
        {"ann@example.com\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(zm::isValidEmailAddress(c.text), c.valid) << c.text;
}

TEST(StringValidationTest, PhoneNumbersMatchTheirPatterns) {
    // The general form takes "0612345678" and longer digit runs but not nine digits. The national
    // form needs ten digits starting with 0, and the international one +33 with exactly nine more,
    // so "+336123456789" is a phone but not a French one. Spaces are refused throughout.
    struct Case {
        const char* text;
        bool phone;
        bool internationalFrench;
        bool nationalFrench;
    } cases[] = {
        {"0612345678", true, false, true},
        {"+33612345678", true, true, false},
        {"+3361234567", true, false, false},  // ten digits after the plus: a phone, not French
        {"061234567", false, false, false},
        {"06123456789", true, false, false},
        {"1612345678", true, false, false},
        {"06 12 34 56 78", false, false, false},
        {"+336123456789", true, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zm::isValidPhoneNumber(c.text), c.phone) << c.text;
        EXPECT_EQ(zm::isInternationalFrenchPhoneNumber(c.text), c.internationalFrench) << c.text;
        EXPECT_EQ(zm::isValidFrenchPhoneNumber(c.text), c.nationalFrench) << c.text;
    }
}

TEST(StringValidationTest, FrenchNumbersBecomeInternational) {
    // A national number loses its leading 0 and gains +33: "0612345678" becomes "+33612345678".
    // Spaced text is not cleaned up first, so it converts to nothing.
    struct Case {
        const char* text;
        std::optional<std::string> converted;
    } cases[] = {
        {"0612345678", "+33612345678"},
        {"+33612345678", "+33612345678"},
        {"+44612345678", "+44612345678"},  // any "+" and eleven digits is taken as already international
        {"612345678", std::nullopt},
        {"06 12 34 56 78", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(zm::internationalizedFrenchPhoneNumber(c.text), c.converted) << c.text;
}

}  // namespace
