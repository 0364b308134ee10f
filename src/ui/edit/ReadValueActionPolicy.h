#pragma once

#include <optional>
#include <string>

namespace kestrin {

// Which action button a read-mode value row offers, and the one request each
// button may make. Values come from other devices and backups too, so each
// request is made from a checked form of the value only: a call takes the
// digits (and a leading "+") of a value that is a phone number, a mail goes
// to a valid address only, and only http(s) addresses are browsed. Pure
// functions of their arguments; any thread.
class ReadValueActionPolicy {
public:
    // The action button of a row: none, e-mail, phone call, web address.
    enum class Mode { None = 0, Email = 1, Phone = 2, Browse = 3 };

    // Longest phone number, in digits, that the call button dials.
    static constexpr size_t kMaxPhoneDigits = 32;
    static constexpr const char* kCallScheme = "telprompt://";

    enum class FieldKind { Other, PhoneNumber, Email, URL };

    // The button a field of that kind and value gets: None for an empty or
    // refused value.
    static Mode modeFor(FieldKind kind, const std::string& value);

    // "telprompt://" and the number without spaces, when the value (spaces
    // removed) is an optional "+" followed by 1 to kMaxPhoneDigits digits;
    // nothing otherwise.
    static std::optional<std::string> callURL(const std::string& value);
    // Whether the value is one valid e-mail address, nothing more.
    static bool isMailAddress(const std::string& value);
    // Whether the value is a valid web address that is http or https, or has
    // no scheme at all (a plain domain, opened over http).
    static bool isBrowsableURL(const std::string& value);
};

}  // namespace kestrin
