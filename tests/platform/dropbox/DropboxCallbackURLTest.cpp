/*
 * Checks that a callback URL written for an app key reads back with the same fields, and that
 * parsing yields nothing for anything but a well-formed connect or cancel answer under that key.
 */
#include "platform/dropbox/DropboxCallbackURL.h"

#include <gtest/gtest.h>

namespace {

using platform::DropboxCallbackURL;

constexpr const char* kKey = "abcdefghij12345";

TEST(DropboxCallbackURLTest, WritesAndReadsBothAnswers) {
    DropboxCallbackURL allowed{true, "s1", "123456789", "cred0"};
    const auto text = allowed.text(kKey);
    EXPECT_EQ(text, "db-abcdefghij12345://1/connect?state=s1&uid=123456789&credential=cred0");
    auto parsed = DropboxCallbackURL::parse(text, kKey);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->allowed);
    EXPECT_EQ(parsed->state, "s1");
    EXPECT_EQ(parsed->userID, "123456789");
    EXPECT_EQ(parsed->credential, "cred0");

    // The scheme matches without regard to case, and a cancel answer carries the state alone.
    auto cancelled = DropboxCallbackURL::parse("DB-ABCDEFGHIJ12345://1/cancel?state=s2", kKey);
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(cancelled->allowed);
    EXPECT_EQ(cancelled->state, "s2");
}

TEST(DropboxCallbackURLTest, RefusesEverythingElse) {
    // Covers empty input, another key, a state that is missing or empty, a cancel with connect's
    // fields, a connect with a missing, extra or repeated field, a credential containing a path,
    // an unknown action and a field without a value.
    const char* refused[] = {
        "",
        "db-otherkey000000://1/cancel?state=s",
        "db-abcdefghij12345://1/cancel",
        "db-abcdefghij12345://1/cancel?",
        "db-abcdefghij12345://1/cancel?state=",
        "db-abcdefghij12345://1/cancel?uid=1",
        "db-abcdefghij12345://1/cancel?state=s&uid=1&credential=c",
        "db-abcdefghij12345://1/connect?state=s&uid=1",
        "db-abcdefghij12345://1/connect?state=s&uid=1&credential=c&extra=1",
        "db-abcdefghij12345://1/connect?state=s&state=t&uid=1&credential=c",
        "db-abcdefghij12345://1/connect?state=s&uid=1&credential=c/../x",
        "db-abcdefghij12345://1/remove?state=s",
        "db-abcdefghij12345://1/connect?state=s&uid&credential=c",
    };
    for (const char* url : refused) EXPECT_FALSE(DropboxCallbackURL::parse(url, kKey)) << url;
}

}  // namespace
