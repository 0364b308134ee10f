#include "common/NSURL+Utils.h"

#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using Query = std::map<std::string, std::string>;

TEST(NSURLUtilsTest, QueryDictionary) {
    struct Case {
        const char* url;
        std::optional<Query> expected;
    };
    const Case cases[] = {
        {"https://example.com/p?objectId=A1&mail=a%20b", Query{{"objectId", "A1"}, {"mail", "a b"}}},
        {"https://example.com/p", std::nullopt},
        {"https://example.com/p?a=1&a=2", Query{{"a", "2"}}},
        {"https://example.com/p?", Query{}},
        {"https://example.com/p?flag&a=1", Query{{"a", "1"}}},
        {"https://example.com/p?a=b=c", Query{{"a", "b=c"}}},
        {"https://example.com/p?=v", Query{{"", "v"}}},
        {"https://example.com/p?a=&b", Query{{"a", ""}}},
        {"https://example.com/p?a=+b", Query{{"a", "+b"}}},
        {"https://example.com/p?a=1#frag?b=2", Query{{"a", "1"}}},
        {"https://example.com/p#frag?b=2", std::nullopt},
        {"https://example.com/p?%C3%A9t%C3%A9=%E2%82%AC", Query{{"été", "€"}}},
        // Broken escapes and bytes that are not UTF-8 drop their pair only.
        {"https://example.com/p?a=%zz&b=2&c=%4", Query{{"b", "2"}}},
        {"https://example.com/p?a=%FF&b=2", Query{{"b", "2"}}},
        {"?a=1", Query{{"a", "1"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::queryDictionary(c.url), c.expected) << c.url;
}

TEST(NSURLUtilsTest, EscapedSeparatorsCannotInjectParameters) {
    // "%26" is "&" and "%3D" is "=": they stay inside the value they belong to.
    const auto query = Utils::queryDictionary("https://example.com/share?objectId=A1%26objectId%3DEVIL&x=1");
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(*query, (Query{{"objectId", "A1&objectId=EVIL"}, {"x", "1"}}));

    const auto name = Utils::queryDictionary("https://example.com/share?a%3D1%26b=2");
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, (Query{{"a=1&b", "2"}}));
}

}  // namespace
