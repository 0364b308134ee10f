#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The checks of the sending form's addresses. Pure.
class SharingMailAddresses {
public:
    // What a check of the recipients found: the valid addresses, or the alert to show.
    struct Check {
        std::vector<std::string> valid;
        std::optional<std::string> alertTitle;
        std::string alertMessage;
    };

    // The whole text is an address: "[A-Z0-9a-z._%+-]+@([A-Za-z0-9-]+\.)+[A-Za-z]{2,4}".
    static bool NSStringIsValidEmail(const std::string& text);
    // Trimmed of white space and line breaks at both ends.
    static std::string trimmed(const std::string& text);
    // True when at least one entry, trimmed, is an address.
    static bool checkReceiversMailsWithoutError(const std::vector<std::string>& receivers);
    // The recipients' valid addresses without repeats, in order, or the
    // alert: the sender's address first, then the invalid entries, then none valid.
    static Check checkReceiversMails(const std::vector<std::string>& receivers,
                                     const std::optional<std::string>& personalMail);
};

}  // namespace kestrin
