/*
 * Pins the rules a share's addresses, subject line and mail template follow. The address tests go
 * from one address to a list of recipients with an optional sender, where the result is either the
 * cleaned list or an alert's title and message. These and the subject test call static functions
 * without a fixture. The template test runs on TestDevice because it also writes user defaults,
 * which can override the built-in identifiers.
 */
#include <gtest/gtest.h>

#include "sharing/SharingItems.h"
#include "sharing/SharingMailAddresses.h"
#include "sharing/SharingMailTemplates.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

TEST(SharingMailAddressesTest, TheAddressPatternTakesTheWholeText) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The last label passes with two letters (co), three (com) and four (info), and fails with one
    // (c) and six (museum). The leading space fails here because the pattern does not trim; the
    // list checks below do that first.
    const Case cases[] = {
        {"bob@example.com", true},       {"Bob.Smith+tag%1@mail.example.co", true},
        {"bob@example.info", true},      {"bob@example.museum", false},
        {"bob@example.c", false},        {"bob@localhost", false},
        {"bob@@example.com", false},     {" bob@example.com", false},
        {"bob@exa_mple.com", false},     {"@example.com", false},
        {"bob@example.com.", false},     {"bob@sub.example.ORG", true},
    };
    for (const auto& c : cases) EXPECT_EQ(SharingItems::NSStringIsValidEmail(c.text), c.valid) << c.text;
}

TEST(SharingMailAddressesTest, TheChecksKeepValidAddressesOnceAndNameTheFaultsInOrder) {
    // One valid address is enough for true: "x" is wrong, yet the padded second entry carries the
    // list.
    EXPECT_TRUE(SharingItems::checkReceiversMailsWithoutError({"x", "  bob@example.com\n"}));
    EXPECT_FALSE(SharingItems::checkReceiversMailsWithoutError({"x", ""}));

    // Duplicates are compared after trimming, so the padded bob collapses into the first one. The
    // empty entry is skipped without an alert, and the order of first appearance is kept.
    auto check = SharingMailAddresses::checkReceiversMails({"bob@example.com", " bob@example.com ", "", "ann@x.fr"},
                                                           std::nullopt);
    EXPECT_FALSE(check.alertTitle);
    EXPECT_EQ(check.valid, (std::vector<std::string>{"bob@example.com", "ann@x.fr"}));

    // One bad address empties the valid list, although bob's is good. An empty sender raises no
    // fault of its own, unlike the blank one further down.
    check = SharingMailAddresses::checkReceiversMails({"bob@example.com", "nope", "also bad"}, "");
    EXPECT_EQ(check.alertTitle, "Email is incorrect or missing");
    EXPECT_EQ(check.alertMessage, "The following mails address are not valid: nope, also bad");
    EXPECT_TRUE(check.valid.empty());

    // The sender's address wins, shown untrimmed.
    check = SharingMailAddresses::checkReceiversMails({"nope"}, "   ");
    EXPECT_EQ(check.alertTitle, "Your mail is invalid");
    EXPECT_EQ(check.alertMessage, "The following mails address are not valid:    ");

    // Blank entries are not listed as faults; when nothing else remains, the message asks for a
    // recipient instead.
    check = SharingMailAddresses::checkReceiversMails({" ", ""}, "ann@x.fr");
    EXPECT_EQ(check.alertTitle, "Email is incorrect or missing");
    EXPECT_EQ(check.alertMessage, "Please enter at least one valid recipient email address");
}

TEST(SharingSubjectTest, OneTitleInQuotesElseTheCount) {
    EXPECT_EQ(SharingItems::subjectFor("Ann", {"Passport"}), "Ann wants to securely share \"Passport\" with you");
    EXPECT_EQ(SharingItems::subjectFor("Ann", {std::nullopt}), "Ann wants to securely share \"No title\" with you");
    EXPECT_EQ(SharingItems::subjectFor("Ann", {"A", std::nullopt, "C"}), "Ann wants to securely share 3 items with you");
    // The count form also covers zero items, and an empty name leaves the leading space in place.
    EXPECT_EQ(SharingItems::subjectFor("", {}), " wants to securely share 0 items with you");
}

class SharingMailTemplatesTest : public test::TestDevice {};

TEST_F(SharingMailTemplatesTest, TheWholeLanguageCodePicksTheTemplateAndSettingsMayRenameIt) {
    struct Case {
        const char* language;
        const char* code;
    };
    // The match is exact and case-sensitive: "fr-CA" and "FR" get the English template, not the
    // French one.
    const Case cases[] = {{"en", "en"}, {"fr", "fr"}, {"zh", "zh"}, {"ja", "ja"},  {"fr-CA", "en"},
                          {"FR", "en"}, {"", "en"},   {"nl", "en"}, {"pt-BR", "en"}, {"ru", "ru"}};
    for (const auto& c : cases) {
        const auto identifier = SharingMailTemplates::identifierForLanguage(c.language);
        EXPECT_EQ(identifier, SharingMailTemplates::builtInIdentifier(c.code)) << c.language;
        EXPECT_EQ(identifier.size(), 10u);
    }
    EXPECT_NE(SharingMailTemplates::builtInIdentifier("fr"), SharingMailTemplates::builtInIdentifier("en"));
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // The key is "sharingMailTemplate_" plus the language code, and the value has the same ten
    // characters as a built-in identifier.
    defaults->setObject(platform::Value("FRTEMPLATE"), "sharingMailTemplate_fr");
    EXPECT_EQ(SharingMailTemplates::identifierForLanguage("fr"), "FRTEMPLATE");
    // A setting that is no identifier is not sent.
    defaults->setObject(platform::Value("bad id"), "sharingMailTemplate_fr");
    // The fallback is the built-in template of the same language, not the English one.
    EXPECT_EQ(SharingMailTemplates::identifierForLanguage("fr"), SharingMailTemplates::builtInIdentifier("fr"));
}

}  // namespace
}  // namespace kestrin
