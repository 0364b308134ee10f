/*
 * Turns the typed recipients into a list of valid addresses or into one alert. Entries are
 * trimmed, then matched whole against the address pattern. The full check also judges the sender's
 * address and ends with either a non-empty valid list or an alert title with its message, never
 * both. The only state kept between calls is the compiled pattern.
 */
#include "sharing/SharingMailAddresses.h"

#include <algorithm>
#include <regex>

#include "platform/foundation/NSBundle.h"

namespace kestrin {

namespace {

constexpr const char* kNotValid = "The following mails address are not valid";

}  // namespace

bool SharingMailAddresses::NSStringIsValidEmail(const std::string& text) {
    static const std::regex pattern("[A-Z0-9a-z._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}");
    // Long texts are no addresses; the bound keeps the match's work small.
    return text.size() <= 320 && std::regex_match(text, pattern);
}

std::string SharingMailAddresses::trimmed(const std::string& text) {
    const char* space = " \t\n\r\v\f";
    const size_t first = text.find_first_not_of(space);
    // Blank text must leave here: substr with npos as its start would throw.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool SharingMailAddresses::checkReceiversMailsWithoutError(const std::vector<std::string>& receivers) {
    return std::any_of(receivers.begin(), receivers.end(),
                       [](const std::string& entry) { return NSStringIsValidEmail(trimmed(entry)); });
}

SharingMailAddresses::Check SharingMailAddresses::checkReceiversMails(const std::vector<std::string>& receivers,
                                                                     const std::optional<std::string>& personalMail) {
    Check check;
    std::string invalid;
    for (const auto& entry : receivers) {
        const std::string mail = trimmed(entry);
        // Blank entries are skipped, not reported; a list of nothing but blanks ends in the last
        // alert below.
        if (mail.empty()) continue;
        if (NSStringIsValidEmail(mail)) {
            if (std::find(check.valid.begin(), check.valid.end(), mail) == check.valid.end()) check.valid.push_back(mail);
        } else {
            invalid += (invalid.empty() ? "" : ", ") + mail;
        }
    }
    // A missing or empty sender's address is not judged. One that fails hides the alert about the
    // recipients.
    if (personalMail && !personalMail->empty() && !NSStringIsValidEmail(trimmed(*personalMail))) {
        check.valid.clear();
        check.alertTitle = platform::NSLocalizedString("Your mail is invalid");
        check.alertMessage = platform::NSLocalizedString(kNotValid) + ": " + *personalMail;
    } else if (!invalid.empty()) {
        // One bad entry empties the list, so a caller never gets part of the recipients together
        // with an alert.
        check.valid.clear();
        check.alertTitle = platform::NSLocalizedString("Email is incorrect or missing");
        check.alertMessage = platform::NSLocalizedString(kNotValid) + ": " + invalid;
    } else if (check.valid.empty()) {
        check.alertTitle = platform::NSLocalizedString("Email is incorrect or missing");
        check.alertMessage = platform::NSLocalizedString("Please enter at least one valid recipient email address");
    }
    return check;
}

}  // namespace kestrin
