#include "common/NSString+extensionUtil.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(NSStringExtensionUtilTest, ContainIsBlindToCaseAndAccents) {
    struct Case {
        const char* receiver;
        std::optional<std::string> text;
        bool expected;
    };
    const Case cases[] = {
        {"abc", std::nullopt, false},
        {"abc", "", true},
        {"", "", true},
        {"", "a", false},
        {"Crème Brûlée", "creme", true},
        {"Crème Brûlée", "BRULEE", true},
        {"creme brulee", "Crème", true},
        {"CAFÉ", "café", true},
        {"cafe\u0301", "CAFÉ", true},  // decomposed accent
        {"Ångström", "angstrom", true},
        {"Müller", "muller", true},
        {"Ελληνικά", "ΕΛΛΗΝΙΚΑ", true},
        {"Ελληνικά", "ελληνικα", true},
        {"Ёлка", "елка", true},
        {"abc", "abd", false},
        {"abc", "abcd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extensionUtil::contain(c.receiver, c.text), c.expected)
            << c.receiver << " / " << c.text.value_or("(nil)");
    }
}

TEST(NSStringExtensionUtilTest, RootDomain) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"https://login.example.com/x", "example.com"},
        {"accounts.example.com", "example.com"},
        {"http://localhost:8080", "localhost"},
        {"mylocalhost", "localhost"},
        {"http://intranet/", std::nullopt},
        {"intranet", std::nullopt},
        {"https://login.Example.COM", "example.com"},
        {"mail.example.co.uk", "example.co.uk"},
        {"https://a.b.c.example.co.uk/path?q=1", "example.co.uk"},
        {"https://user.github.io/x", "user.github.io"},
        {"https://github.io", "github.io"},  // a public suffix on its own is its own site
        {"http://192.168.0.1:8080/x", "192.168.0.1"},
        {"192.168.0.1", "192.168.0.1"},
        {"http://[::1]:8080/", "::1"},
        {"https://user:secret@www.example.org/", "example.org"},
        {"example.com.", "example.com"},
        {"www.xn--bcher-kva.de", "xn--bcher-kva.de"},
        // Not a URL, or no host: the text comes back unchanged.
        {"not a url", "not a url"},
        {"file:///etc/hosts", "file:///etc/hosts"},
        {"http://example.com:abc/", "http://example.com:abc/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extensionUtil::getRootDomainFromURLString(c.text), c.expected) << c.text;
    }
}

}  // namespace
