/*
 * Turns the placeholder text of a card template into a translated one: templatePlaceholder finds
 * the field's text, localizationKey rewrites it into a key, and placeholderForField looks that key
 * up. The rewriting is a chain of substring replacements on one string, so each step sees what the
 * earlier ones produced and the order of the steps matters.
 */
#include "ui/edit/ItemEditPlaceholder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"

namespace kestrin {

namespace {

// The search resumes behind the inserted text, because a replacement may contain its own fragment:
// "host" becomes "SSH-TP-host", and searching that again would never end. An empty fragment would
// match everywhere without end, hence the early return.
void replaceAll(std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty()) return;
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
}

// Fragment of a reduced placeholder -> localisation key of the card template
// text it came from (template, kind, English text), applied in this order.
// The month-year pair is decided separately (see localizationKey).
constexpr std::array<std::pair<const char*, const char*>, 7> kBeforeYear{{
    {"arriveat", "E-Ticket-TP-Arrive at"},
    {"departfrom", "E-Ticket-TP-Depart from"},
    {"ticketnumber", "E-Ticket-TP-Ticket Number"},
    {"confirmationid", "Booking_ID-TP-Confirmation ID"},
    {"modelname", "CarRegistration-L-Model"},
    {"vehicleid.number", "CarRegistration-TP-Vehicle Id. Number"},
    {"givennames,surname", "Passport-TP-Given Names, Surname"},
}};
// The size in the type must match the number of rows: a larger one would leave null pointers at
// the end, from which replaceAll's string arguments cannot be built. Fragments must be lower case
// and without spaces, or they cannot match the reduced text.
constexpr std::array<std::pair<const char*, const char*>, 14> kAfterYear{{
    {"cardholdername", "NormalCreditCard-L-Card Holder Name"},
    {"model/vintage", "CarInsurance-L-Model/Vin"},
    {"pukcode", "SIMCard-TP-PUK Code"},
    {"accountownername", "BankAccount-TP-Account Owner Name"},
    {"ibancode", "BankAccount-L-IBAN:"},
    {"swiftcode", "BankAccount-TP-Swift Code"},
    {"branchname/address", "BankAccount-TP-Branch name/address"},
    {"savings/current/...", "BankAccount-TP-Savings/Current/..."},
    {"websiteurl", "InternetBankingAccount-TP-web site URL"},
    {"retailername", "Voucher-TP-Retailer Name"},
    {"vouchercontent", "Voucher-TP-Voucher Content"},
    {"software", "SoftwareLicense-TP-Software"},
    {"databasename", "Login_Database-TP-database name"},
    {"host", "SSH-TP-host"},
}};

}  // namespace

// "Arrive at" is reduced to "arriveat" and becomes "E-Ticket-TP-Arrive at". A text with no known
// fragment comes back merely reduced, as "My Note" gives "mynote".
std::string ItemEditPlaceholder::localizationKey(const std::string& placeholder) {
    std::string key = platform::unicode::lowercase(placeholder);
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    for (const auto& [find, replacement] : kBeforeYear) replaceAll(key, find, replacement);
    // A month-year text and a bare year share "yyyy": the longer form wins.
    if (key.find("mm/yyyy") != std::string::npos)
        replaceAll(key, "mm/yyyy", "NormalCreditCard-L-mm/yyyy");
    else
        replaceAll(key, "yyyy", "CarRegistration-TP-YYYY");
    for (const auto& [find, replacement] : kAfterYear) replaceAll(key, find, replacement);
    return key;
}

std::string ItemEditPlaceholder::templatePlaceholder(const platform::Value& xibStructure,
                                                     const std::string& fieldName) {
    std::string found;
    const auto* entries = xibStructure.array();
    if (!entries) return found;
    const std::string wanted = platform::unicode::lowercase(fieldName);
    // The loop does not stop at a match, so a later entry of the same name replaces the earlier
    // result, even with "" when it has no placeholder text.
    for (const auto& entry : *entries) {
        const auto* name = entry["fieldName"].string();
        if (!name || platform::unicode::lowercase(*name) != wanted) continue;
        found = entry["mainView"]["placeHolder"].stringOr("");
    }
    return found;
}

std::string ItemEditPlaceholder::placeholderForField(const platform::Value& xibStructure,
                                                     const std::string& fieldName) {
    const std::string text = templatePlaceholder(xibStructure, fieldName);
    if (text.empty()) return text;
    const auto& bundle = platform::NSBundle::mainBundle();
    // What this lookup returns serves in turn as the key of the NSLocalizedString call below.
    const std::string translated = bundle.localizedStringForKey(localizationKey(text), "", "Localizable");
    return platform::NSLocalizedString(translated);
}

}  // namespace kestrin
