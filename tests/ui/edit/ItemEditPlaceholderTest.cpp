/*
 * Checks how the placeholder of an editor field is looked up in a template's structure and how
 * such a text is turned into a localisation key. The first test compares the key rewriting with
 * exact results, the second looks fields up in a small structure built by hand. Plain values are
 * enough for both, so no vault, item or window is set up.
 */
#include "ui/edit/ItemEditPlaceholder.h"

#include <gtest/gtest.h>

namespace kestrin::test {
namespace {

// Template placeholder texts and the localisation keys they are rewritten
// into: lower case without spaces, then every known fragment replaced in turn.
TEST(ItemEditPlaceholderTest, PlaceholderTextsBecomeTheirTemplateKeys) {
    // Some texts overlap, which makes the order of the replacements matter: "MM/YYYY" contains
    // "YYYY" but must end as the credit card key, not with the car registration key inside it.
    // "Model Name" and "Model/Vintage" likewise share their first word and need different keys.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Arrive at", "E-Ticket-TP-Arrive at"},
        {"Depart from", "E-Ticket-TP-Depart from"},
        {"Ticket Number", "E-Ticket-TP-Ticket Number"},
        {"Confirmation ID", "Booking_ID-TP-Confirmation ID"},
        {"Model Name", "CarRegistration-L-Model"},
        {"Vehicle Id. Number", "CarRegistration-TP-Vehicle Id. Number"},
        {"Given Names, Surname", "Passport-TP-Given Names, Surname"},
        {"MM/YYYY", "NormalCreditCard-L-mm/yyyy"},
        {"YYYY", "CarRegistration-TP-YYYY"},
        {"Card Holder Name", "NormalCreditCard-L-Card Holder Name"},
        {"Model/Vintage", "CarInsurance-L-Model/Vin"},
        {"PUK Code", "SIMCard-TP-PUK Code"},
        {"Account Owner Name", "BankAccount-TP-Account Owner Name"},
        {"IBAN Code", "BankAccount-L-IBAN:"},
        {"Swift Code", "BankAccount-TP-Swift Code"},
        {"Branch name/address", "BankAccount-TP-Branch name/address"},
        {"Savings/Current/...", "BankAccount-TP-Savings/Current/..."},
        {"Web site URL", "InternetBankingAccount-TP-web site URL"},
        {"Retailer Name", "Voucher-TP-Retailer Name"},
        {"Voucher Content", "Voucher-TP-Voucher Content"},
        {"Software", "SoftwareLicense-TP-Software"},
        {"Database Name", "Login_Database-TP-database name"},
        {"Host", "SSH-TP-host"},
        // Nothing known: the reduced text itself.
        {"Your Name", "yourname"},
        {"", ""},
    };
    for (const auto& [text, key] : cases) EXPECT_EQ(ItemEditPlaceholder::localizationKey(text), key) << text;
}

// The last entry of the structure naming the field (any case) gives the text.
TEST(ItemEditPlaceholderTest, TemplatePlaceholderIsTheLastMatchingEntry) {
    auto entry = [](const std::string& name, const std::string& placeholder) {
        platform::Value view;
        view.set("placeHolder", placeholder);
        platform::Value value;
        value.set("fieldName", name);
        value.set("mainView", view);
        return value;
    };
    // "expiry" matches the first and the third entry, so the result is "MM/YYYY" and not "first".
    platform::Value::Array entries{entry("Expiry", "first"), entry("Other", "other"), entry("EXPIRY", "MM/YYYY")};
    const platform::Value structure(entries);
    EXPECT_EQ(ItemEditPlaceholder::templatePlaceholder(structure, "expiry"), "MM/YYYY");
    // A field without an entry and a null structure both give an empty text, so callers need no
    // separate check.
    EXPECT_EQ(ItemEditPlaceholder::templatePlaceholder(structure, "Missing"), "");
    EXPECT_EQ(ItemEditPlaceholder::templatePlaceholder(platform::Value(), "Expiry"), "");
    EXPECT_EQ(ItemEditPlaceholder::placeholderForField(structure, "Missing"), "");
}

}  // namespace
}  // namespace kestrin::test
