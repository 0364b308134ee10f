// Which values get a call, mail or browse button, and the one request each
// may make: values from other devices and backups are outside input.

#include <gtest/gtest.h>

#include "ui/edit/ReadValueActionPolicy.h"

namespace kestrin {
namespace {

using Kind = ReadValueActionPolicy::FieldKind;
using Mode = ReadValueActionPolicy::Mode;

// Each row gives a field kind, a value, the expected button and, for phone numbers, the expected
// request. Spaces in a number are dropped and a leading plus is kept: "+33 6 12 34 56 78" becomes
// "+33612345678". One unexpected character refuses the whole value; it is not cut out. A line
// break or comma in a mail address could add headers or recipients. Web schemes match in either
// case, and in "example.com:8080/a" the part before the colon is a host, not a scheme.
TEST(ReadValueActionPolicyTest, ModesAndRequestsOfValidInvalidAndHostileValues) {
    struct Case {
        Kind kind;
        std::string value;
        Mode mode;
        std::optional<std::string> call;
    } cases[] = {
        {Kind::PhoneNumber, "06 12 34 56 78", Mode::Phone, "telprompt://0612345678"},
        {Kind::PhoneNumber, "+33 6 12 34 56 78", Mode::Phone, "telprompt://+33612345678"},
        {Kind::PhoneNumber, "call me", Mode::None, std::nullopt},
        {Kind::PhoneNumber, "0612;rm -rf /", Mode::None, std::nullopt},
        {Kind::PhoneNumber, "06 12\n34", Mode::None, std::nullopt},
        {Kind::PhoneNumber, "1e5", Mode::None, std::nullopt},
        {Kind::PhoneNumber, "+", Mode::None, std::nullopt},
        {Kind::PhoneNumber, "12+34", Mode::None, std::nullopt},
        {Kind::PhoneNumber, std::string(33, '1'), Mode::None, std::nullopt},
        {Kind::PhoneNumber, "", Mode::None, std::nullopt},
        {Kind::Email, "jdoe@example.com", Mode::Email, std::nullopt},
        {Kind::Email, "not an address", Mode::None, std::nullopt},
        {Kind::Email, "a@example.com\r\nBcc: evil@example.org", Mode::None, std::nullopt},
        {Kind::Email, "a@example.com, b@example.org", Mode::None, std::nullopt},
        {Kind::URL, "https://example.com/login", Mode::Browse, std::nullopt},
        {Kind::URL, "HTTP://example.com", Mode::Browse, std::nullopt},
        {Kind::URL, "www.example.com", Mode::Browse, std::nullopt},
        {Kind::URL, "example.com:8080/a", Mode::Browse, std::nullopt},
        {Kind::URL, "javascript:alert(1)", Mode::None, std::nullopt},
        {Kind::URL, "file:///etc/passwd", Mode::None, std::nullopt},
        {Kind::URL, "ftp://example.com", Mode::None, std::nullopt},
        {Kind::URL, "mailto:jdoe@example.com", Mode::None, std::nullopt},
        {Kind::URL, "jdoe@example.com", Mode::None, std::nullopt},
        {Kind::URL, "not a link", Mode::None, std::nullopt},
        {Kind::Other, "0612345678", Mode::None, std::nullopt},
    };
    for (const auto& c : cases) {
        // The value is printed on failure, as the rows have no names.
        EXPECT_EQ(ReadValueActionPolicy::modeFor(c.kind, c.value), c.mode) << c.value;
        // The other kinds make no call request, so their empty last column is not compared.
        if (c.kind == Kind::PhoneNumber) {
            EXPECT_EQ(ReadValueActionPolicy::callURL(c.value), c.call) << c.value;
        }
    }
}

}  // namespace
}  // namespace kestrin
