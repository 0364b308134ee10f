/*
 * Decides from a field's kind and value whether a row gets a call, mail or browse button. The kind
 * picks one checker, and the button appears only if that checker accepts the value, so a button
 * and the request behind it rest on the same test. Nothing is kept between calls.
 */
#include "ui/edit/ReadValueActionPolicy.h"

#include <cctype>

#include "common/NSString+util.h"

namespace kestrin {

namespace {

std::string lowercaseASCII(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes of non-ASCII text can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The scheme of a value such as "https://x" or "mailto:a@b"; nothing for a
// plain domain, where a colon can only start a port ("x.org:8080").
std::optional<std::string> schemeOf(const std::string& value) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        const bool allowed = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!allowed) return std::nullopt;
    }
    const bool port = colon + 1 < value.size() && std::isdigit(static_cast<unsigned char>(value[colon + 1]));
    // A digit after the colon means a port unless "://" starts there: in "x.org:8080" the three
    // characters are ":80", so there is no scheme.
    if (port && value.compare(colon, 3, "://") != 0) return std::nullopt;
    return lowercaseASCII(value.substr(0, colon));
}

}  // namespace

ReadValueActionPolicy::Mode ReadValueActionPolicy::modeFor(FieldKind kind, const std::string& value) {
    if (value.empty()) return Mode::None;
    switch (kind) {
        case FieldKind::PhoneNumber: return callURL(value) ? Mode::Phone : Mode::None;
        case FieldKind::Email: return isMailAddress(value) ? Mode::Email : Mode::None;
        case FieldKind::URL: return isBrowsableURL(value) ? Mode::Browse : Mode::None;
        case FieldKind::Other: return Mode::None;
    }
    return Mode::None;
}

std::optional<std::string> ReadValueActionPolicy::callURL(const std::string& value) {
    std::string number;
    for (char c : value) {
        // Only the space character is dropped; a dash or bracket stays and makes the digit check
        // below refuse the value.
        if (c == ' ') continue;
        number += c;
    }
    size_t digits = 0;
    for (size_t i = 0; i < number.size(); ++i) {
        const auto c = static_cast<unsigned char>(number[i]);
        if (i == 0 && c == '+') continue;
        if (!std::isdigit(c)) return std::nullopt;
        ++digits;
    }
    if (digits == 0 || digits > kMaxPhoneDigits) return std::nullopt;
    return std::string(kCallScheme) + number;
}

bool ReadValueActionPolicy::isMailAddress(const std::string& value) {
    return !value.empty() && util::isValidEmail(value);
}

bool ReadValueActionPolicy::isBrowsableURL(const std::string& value) {
    if (value.empty() || !util::isValidUrl(value)) return false;
    const auto scheme = schemeOf(value);
    if (!scheme) return value.find('@') == std::string::npos;  // an e-mail address is no web address
    return *scheme == "http" || *scheme == "https";
}

}  // namespace kestrin
