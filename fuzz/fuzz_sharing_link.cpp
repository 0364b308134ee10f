// Sharing links handed to the app, and the addresses they carry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "sharing/SharingAccessKeyText.h"
#include "sharing/SharingLink.h"
#include "sharing/SharingMailAddresses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url = kestrin::fuzz::textOf(data, size);
    if (const auto link = kestrin::SharingLink::parse(url)) {
        for (const auto* value : {&link->objectId, &link->mail, &link->accessKey}) {
            // A value is one query piece: it holds neither "&" nor "=".
            if (*value && (*value)->find_first_of("&=") != std::string::npos) __builtin_trap();
        }
        if (link->objectId && kestrin::SharingLink::isPlausibleObjectId(*link->objectId) &&
            link->objectId->find_first_of("/.%") != std::string::npos)
            __builtin_trap();
        if (link->mail) (void)kestrin::SharingLink::isPlausibleMail(*link->mail);
    }
    (void)kestrin::SharingMailAddresses::NSStringIsValidEmail(url);
    const auto check = kestrin::SharingMailAddresses::checkReceiversMails({url, " " + url}, std::nullopt);
    if (!check.alertTitle && check.valid.empty()) __builtin_trap();
    // The access key: at most six digits from a paste, six places shown.
    using Key = kestrin::SharingAccessKeyText;
    const std::string digits = Key::digitsOfPastedText(url);
    if (digits.size() > Key::kKeyLength || digits.find_first_not_of("0123456789") != std::string::npos) __builtin_trap();
    if (Key::keptKey(url).size() > Key::kKeyLength) __builtin_trap();
    if (Key::displayedKey(url).size() != 2 * Key::kKeyLength - 1) __builtin_trap();
    return 0;
}
