/*
 * Opens links on a SharingItems and checks the pending share they leave, then tests the checks on
 * identifiers and addresses by themselves. Neither part needs a backend: a link is read and
 * answered within the call, and only its text decides.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "sharing/SharingItems.h"
#include "sharing/SharingLink.h"

namespace kestrin {
namespace {

// Each case starts from a pending share left by an earlier link (or none) and
// opens one URL.
TEST(SharingLinkTest, ALinkSetsThePendingShareOnlyWhenItIsOne) {
    // The last three fields are the state expected after the link; an empty one means that the
    // value is not set.
    struct Case {
        const char* name;
        bool earlierShare;
        std::string url;
        bool answer;
        std::optional<std::string> id, mail, pin;
    };
    const std::string base = "kestrin://sharing/import?objectId=Ab12Cd34Ef&mail=bob@example.com";
    // Splitting the base link at "/" gives four parts: the scheme, an empty one, the host and the
    // import with its query. A slash at the end adds a fifth, and the link is refused.
    const Case cases[] = {
        {"first form", false, base, true, "Ab12Cd34Ef", "bob@example.com", std::nullopt},
        {"with the access key", false, base + "&accessKey=123456", true, "Ab12Cd34Ef", "bob@example.com", "123456"},
        {"a trailing slash makes five parts", false, base + "/", false, std::nullopt, std::nullopt, std::nullopt},
        {"a second question mark", false, base + "?x=1", false, std::nullopt, std::nullopt, std::nullopt},
        {"no query", false, "kestrin://sharing/import", false, std::nullopt, std::nullopt, std::nullopt},
        {"not the sharing host", false, "kestrin://other/import?objectId=A&mail=b@c.de", false, std::nullopt,
         std::nullopt, std::nullopt},
        {"a piece with two \"=\" is skipped", false, base + "&accessKey=MTIz==", true, "Ab12Cd34Ef",
         "bob@example.com", std::nullopt},
        {"access key only, nothing earlier", false, "kestrin://sharing/import?accessKey=654321", false, std::nullopt,
         std::nullopt, "654321"},
        {"access key only over an earlier share", true, "kestrin://sharing/import?accessKey=654321", true, "Old",
         "old@example.com", "654321"},
        {"percent escapes are kept", false, "kestrin://sharing/import?objectId=X1&mail=bob%2Bv@example.com", true,
         "X1", "bob%2Bv@example.com", std::nullopt},
        {"the last of a repeated name wins, others ignored", false,
         "kestrin://sharing/import?objectId=A1&objectId=B2&mail=m@x.fr&Mail=n@x.fr&other=1", true, "B2", "m@x.fr",
         std::nullopt},
        {"no sharing link leaves the earlier share", true, "https://example.com/", false, "Old", "old@example.com",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built without any services, so opening a link must not use one.
        SharingItems sharing({});
        if (c.earlierShare) {
            sharing.setItemSharedId("Old");
            sharing.setItemSharedMail("old@example.com");
        }
        // Stays empty if the callback is not called, which a plain bool could not show.
        std::optional<bool> answer;
        sharing.handle(c.url, [&](bool pending) { answer = pending; });
        ASSERT_TRUE(answer);  // called before handle returns
        EXPECT_EQ(*answer, c.answer);
        // The state is checked for refused links too: an access key alone is kept as 654321
        // although there is no share to answer true for.
        EXPECT_EQ(sharing.itemSharedId(), c.id);
        EXPECT_EQ(sharing.itemSharedMail(), c.mail);
        EXPECT_EQ(sharing.itemSharedPIN(), c.pin);
    }
}

TEST(SharingLinkTest, OnlyPlausibleIdentifiersAndAddressesReachTheBackend) {
    EXPECT_TRUE(SharingLink::isPlausibleObjectId("Ab12Cd34Ef"));
    for (const char* bad : {"", "../x", "a b", "a/b", "abc?", "é"}) EXPECT_FALSE(SharingLink::isPlausibleObjectId(bad)) << bad;
    // 65 characters are too many, even when each of them is allowed.
    EXPECT_FALSE(SharingLink::isPlausibleObjectId(std::string(65, 'a')));
    // Escapes are not decoded, so "%2B" is ordinary text here; "bob%40example.com" has no "@" and
    // would not pass.
    EXPECT_TRUE(SharingLink::isPlausibleMail("bob%2Bv@example.com"));
    // An address needs exactly one "@", and spaces, angle brackets and line breaks are refused,
    // even at its end.
    for (const char* bad : {"", "bob", "a@b@c", "bob@exa mple.com", "<b>@x.fr", "bob@x.fr\r\n"}) {
        EXPECT_FALSE(SharingLink::isPlausibleMail(bad)) << bad;
    }
}

}  // namespace
}  // namespace kestrin
